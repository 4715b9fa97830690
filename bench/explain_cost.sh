#!/usr/bin/env bash
# What --explain costs beside the call it explains, for every method, on the
# command line on a screen file: the screenshot-like desktop
# (bench/desktop_shot.h) as a 1920 x 1080 PNG. Each call is a --batch of N
# lines, once as it is and once with --explain; each is taken net of a batch
# of N GetPixelColor lines (the start, the decode of the screen file and N
# one-pixel reads), divided by N; and a whole run of the call alone (the
# start and the decode of the file included), as a user meets it. Medians
# of ROUNDS rounds, the figures of a round taken in turn. The calls find
# nothing where they can (the explanation's worst case: it then looks at
# every candidate).
#   bench/explain_cost.sh [BUILD_DIR] [--rounds N] [--lines N]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/native
rounds=5
lines=20
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    *) build=$(cd "$1" && pwd); shift ;;
  esac
done
cmake --build "$build" --target vesk-color desktop_png >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$build/bench/desktop_png" "$tmp/desktop.png"
vesk=$build/tools/vesk-color/vesk-color
cd "$tmp"
# Two pictures of the desktop's colors that are nowhere on it: a piece of
# it with its rows in reverse order (nothing comes near it: the closest
# place is looked for at every place), and the same piece with four pixels
# changed (a near miss).
"$vesk" --screen desktop.png cut 600 400 639 419 piece.png >/dev/null
python3 - <<'PY'
import struct, zlib
def chunks(data):
    at = 8
    while at < len(data):
        n, = struct.unpack(">I", data[at:at + 4])
        yield data[at + 4:at + 8], data[at + 8:at + 8 + n]
        at += 12 + n
data = open("piece.png", "rb").read()
head = dict(chunks(data))[b"IHDR"]
w, h, depth, kind = struct.unpack(">IIBB", head[:10])
raw = zlib.decompress(b"".join(d for t, d in chunks(data) if t == b"IDAT"))
bpp = {2: 3, 6: 4}[kind]
rows, prev, at = [], bytearray(w * bpp), 0
for _ in range(h):
    f, line = raw[at], bytearray(raw[at + 1:at + 1 + w * bpp])
    at += 1 + w * bpp
    for i in range(len(line)):
        a = line[i - bpp] if i >= bpp else 0
        b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
        pr = a + b - c
        pred = [0, a, b, (a + b) // 2,
                a if abs(pr - a) <= abs(pr - b) and abs(pr - a) <= abs(pr - c) else (b if abs(pr - b) <= abs(pr - c) else c)][f]
        line[i] = (line[i] + pred) & 255
    rows.append(bytes(line))
    prev = line
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
def write(name, rows):
    body = b"".join(b"\0" + r for r in rows)
    open(name, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) +
                           chunk(b"IDAT", zlib.compress(body)) + chunk(b"IEND", b""))
write("nowhere.png", list(reversed(rows)))
few = [bytearray(r) for r in rows]
for x, y in ((3, 2), (17, 9), (30, 15), (38, 18)):
    few[y][x * bpp] ^= 0x40
write("near.png", [bytes(r) for r in few])
PY

R=$'0\t0\t1919\t1079'
calls=(
  "GetPixelColor"$'\t0\t0\t0'
  $'GetRGB\t1\t2\t3'
  $'ColorToRGB\t3C14DC'
  $'ColorToHSL\t3C14DC'
  $'Get_Plugin_Description\tGetRGB'
  $'Get_Plugin_Interpret_Template\tColorToRGB'
  "GetPixelColor"$'\t500\t300\t0'
  "CountColor"$'\t'"$R"$'\t767341\t0.9'
  "FindMultiColor"$'\t'"$R"$'\t767341\t-7|3|8A6B59,-6|-3|87795D\t1.0'
  "FindMultiColorEx"$'\t'"$R"$'\t767341\t-7|3|8A6B59,-6|-3|87795D\t1.0\t1'
  "FindShape"$'\t'"$R"$'\t1|0|1,0|1|1,30|3|1,1|0|0\t1.0'
  "FindColor"$'\t'"$R"$'\tABCDEF\t0\t1.0'
  "FindColorBlock"$'\t'"$R"$'\t767341\t50\t20\t0\t0.9'
  "CountBlockNum"$'\t'"$R"$'\t767341\t0.9'
  "GetBlockRange"$'\t'"$R"$'\t767341\t0.9'
  "IsDisplayDead"$'\t'"$R"$'\t0'
  "FindImage"$'\t'"$R"$'\tnear.png\t1.0\t0'
  "FindImageAll"$'\t'"$R"$'\tnear.png\t1.0'
  "FindImage"$'\t'"$R"$'\tnowhere.png\t1.0\t0'
  "FindImageAll"$'\t'"$R"$'\tnowhere.png\t1.0'
)
for i in "${!calls[@]}"; do
  for _ in $(seq "$lines"); do printf '%s\n' "${calls[$i]}"; done >"$i.batch"
  printf '%s\n' "${calls[$i]}" >"$i.one"
done
now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
run() {  # input file, extra option: prints microseconds
  local t0 t1
  t0=$(now)
  "$vesk" --screen desktop.png $2 --batch <"$1" >/dev/null 2>&1 || true
  t1=$(now)
  echo $((t1 - t0))
}
for r in $(seq "$rounds"); do
  for i in "${!calls[@]}"; do
    for kind in batch one; do
      echo "$i $kind plain $(run "$i.$kind" "")" >>times
      echo "$i $kind explain $(run "$i.$kind" --explain)" >>times
    done
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
pick() { awk -v i="$1" -v k="$2" -v m="$3" '$1 == i && $2 == k && $3 == m { print $4 }' times | median; }
base=$(pick 0 batch plain)
echo "milliseconds; a call: net in a --batch of $lines lines; one run: a whole vesk-color run of one call"
printf '%-30s %9s %10s %6s %10s %10s %6s\n' method "call" "--explain" ratio "one run" "--explain" ratio
for i in "${!calls[@]}"; do
  name=${calls[$i]%%$'\t'*}
  case ${calls[$i]} in *nowhere.png*) name="$name (nowhere)" ;; *near.png*) name="$name (near miss)" ;; esac
  awk -v n="$name" -v p="$(pick "$i" batch plain)" -v e="$(pick "$i" batch explain)" -v b="$base" \
      -v l="$lines" -v op="$(pick "$i" one plain)" -v oe="$(pick "$i" one explain)" 'BEGIN {
    pc = (p - b) / l / 1000; ec = (e - b) / l / 1000;
    printf "%-30s %9.3f %10.3f %6s %10.1f %10.1f %6.2f\n", n, pc, ec,
           (pc > 0.05 ? sprintf("%.2f", ec / pc) : "-"), op / 1000, oe / 1000, oe / op }'
done
