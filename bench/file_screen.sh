#!/usr/bin/env bash
# The command line on a screen file: writes the screenshot-like desktop
# (bench/desktop_shot.h) as a 1920 x 1080 PNG, then measures in one run
#  - the streaming read of a 1920 x 1080 buffer (bench_file_screen);
#  - each whole-screen call of `vesk-color --batch` on that file, net of a
#    GetRGB line: (a batch of N calls - a batch of the call once and N - 1
#    GetRGB lines) / (N - 1), as a ratio to the streaming read. The file is
#    decoded at the first call that reads the screen, so both batches hold
#    the decode, which the figure leaves out (beside it, the same taken net
#    of N GetRGB lines alone, the decode spread over the N calls);
#  - a one-shot call (`vesk-color --screen desktop.png CountColor ...`,
#    the decode included) beside the decode alone of our reader, OpenCV's
#    imread and PIL's Image.load (when python3 has PIL; in a process that
#    has decoded the file once already).
# Medians of ROUNDS rounds; within a round every figure is taken once, in
# turn, so that the machine's other work falls on all alike. With --compare
# OTHER_BUILD, OTHER_BUILD's vesk-color takes its turn beside BUILD's in
# every round, and the table has a column for each.
#   bench/file_screen.sh [BUILD_DIR] [--compare OTHER_BUILD] [--rounds N] [--keep DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/native
other=""
rounds=7
keep=""
while [ $# -gt 0 ]; do
  case $1 in
    --compare) other=$(cd "$2" && pwd); shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done
cmake --build "$build" --target vesk-color bench_file_screen desktop_png >/dev/null
tmp=${keep:-$(mktemp -d)}
mkdir -p "$tmp"
[ -n "$keep" ] || trap 'rm -rf "$tmp"' EXIT
png=$tmp/desktop.png
"$build/bench/desktop_png" "$png"
export VESK_BENCH_IMAGE=$png

builds=("$build")
[ -n "$other" ] && builds+=("$other")
pil=""
for py in python3 /usr/bin/python3; do
  if "$py" -c 'import PIL' 2>/dev/null; then pil=$py; break; fi
done

# The calls: whole screen, colors the desktop does not hold (every pixel is
# read), and the GetRGB line they are taken net of.
declare -A calls=(
  [CountColor]=$'CountColor\t0\t0\t1919\t1079\tABCDEF\t1.0'
  [FindMultiColorEx]=$'FindMultiColorEx\t0\t0\t1919\t1079\tABCDEF\t1|0|123456,2|2|654321\t1.0\t0'
  [FindColor]=$'FindColor\t0\t0\t1919\t1079\tABCDEF\t0\t1.0'
  [GetRGB]=$'GetRGB\t1\t2\t3'
)
names=(CountColor FindMultiColorEx FindColor)
lines=200
for c in "${!calls[@]}"; do
  for _ in $(seq $lines); do printf '%s\n' "${calls[$c]}"; done >"$tmp/$c.batch"
  { printf '%s\n' "${calls[$c]}"; for _ in $(seq $((lines - 1))); do printf '%s\n' "${calls[GetRGB]}"; done; } \
    >"$tmp/$c.once.batch"
done

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }
# Milliseconds of one run of the command.
time_ms() {
  local t0 t1
  t0=$(now)
  "$@" >/dev/null
  t1=$(now)
  calc "($t1 - $t0) / 1000"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A samples
add() { samples[$1]+="$2 "; }
for r in $(seq "$rounds"); do
  line=$("$build/bench/bench_file_screen" --benchmark_filter='BM_StreamingRead$|BM_DecodeFile' \
         --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null | tail -n +2)
  while IFS=, read -r name _ real _; do
    name=${name//\"/}
    case $name in
      BM_StreamingRead) add stream "$(calc "$real / 1000000")" ;;  # ns
      BM_DecodeFile) add decode_ours "$real" ;;                                    # ms
      BM_DecodeFile_OpenCV) add decode_opencv "$real" ;;
    esac
  done <<<"$line"
  if [ -n "$pil" ]; then
    # PIL warm: its modules loaded by a first decode, then the median of 5.
    add decode_pil "$("$pil" -c '
import sys, time
from PIL import Image
Image.open(sys.argv[1]).load()
times = []
for _ in range(5):
    t = time.perf_counter(); Image.open(sys.argv[1]).load(); times.append(time.perf_counter() - t)
print(sorted(times)[2] * 1000)' "$png")"
  fi
  for i in "${!builds[@]}"; do
    vc=${builds[$i]}/tools/vesk-color/vesk-color
    add "oneshot_$i" "$(time_ms "$vc" --screen "$png" CountColor 0 0 1919 1079 ABCDEF 1.0)"
    base=$(time_ms "$vc" --screen "$png" --batch <"$tmp/GetRGB.batch")
    add "getrgb_$i" "$base"
    for c in "${names[@]}"; do
      once=$(time_ms "$vc" --screen "$png" --batch <"$tmp/$c.once.batch")
      t=$(time_ms "$vc" --screen "$png" --batch <"$tmp/$c.batch")
      add "${c}_$i" "$(calc "($t - $once) / ($lines - 1)")"
      add "${c}_decode_$i" "$(calc "($t - $base) / $lines")"
    done
  done
done

med() { tr ' ' '\n' <<<"${samples[$1]}" | grep . | median; }
ms() { printf '%.1f' "$(med "$1")"; }
stream=$(med stream)
ratio() { awk "BEGIN { printf \"%.1f\", $1 / $stream }"; }
printf 'screen file %s: %s bytes, 1920 x 1080; %d rounds, medians\n' "$(basename "$png")" \
  "$(stat -c %s "$png")" "$rounds"
printf 'streaming read of 1920 x 1080 words: %.3f ms\n\n' "$stream"
header="| figure |"
rule="|---|"
for b in "${builds[@]}"; do header+=" $(realpath --relative-to="$top" "$b") |"; rule+="---|"; done
echo "$header"
echo "$rule"
for c in "${names[@]}"; do
  row="| $c, --batch line net of GetRGB (ms, x streaming read) |"
  for i in "${!builds[@]}"; do
    v=$(med "${c}_$i")
    row+=" $(printf '%.3f' "$v") ($(ratio "$v")x) |"
  done
  echo "$row"
  row="| $c, the same with the decode spread over the $lines calls |"
  for i in "${!builds[@]}"; do
    v=$(med "${c}_decode_$i")
    row+=" $(printf '%.3f' "$v") ($(ratio "$v")x) |"
  done
  echo "$row"
done
row="| $lines GetRGB lines, the whole run (ms) |"
for i in "${!builds[@]}"; do row+=" $(ms "getrgb_$i") |"; done
echo "$row"
row="| one-shot CountColor, decode included (ms) |"
for i in "${!builds[@]}"; do row+=" $(ms "oneshot_$i") |"; done
echo "$row"
row="| decode alone, ours (in bench_file_screen; ms) | $(ms decode_ours) |"
[ -n "${samples[decode_opencv]:-}" ] && row+=" OpenCV imread $(ms decode_opencv) |"
[ -n "$pil" ] && row+=" PIL Image.load $(ms decode_pil) |"
echo "$row"
