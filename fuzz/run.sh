#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them for a bounded time.
#
#   fuzz/run.sh short   every target VESK_FUZZ_SECONDS seconds (default 60),
#                       in parallel; part of scripts/test.sh
#   fuzz/run.sh long    every target VESK_FUZZ_SECONDS seconds (default 900),
#                       at most VESK_FUZZ_JOBS at a time (default 5)
#   fuzz/run.sh TARGET [SECONDS]   one target
#
# Each run starts from the seed corpus fuzz/corpus/<target>/ and the inputs in
# fuzz/regressions/<target>/, which are first replayed once as they stand.
# New inputs go to a scratch corpus under the build tree (build/fuzz/corpus),
# never into the repository. Any crash, sanitizer report, failed check,
# timeout (VESK_FUZZ_TIMEOUT seconds for one input, default 10) or memory
# blow-up is a finding: the input is kept in build/fuzz/findings/<target>/,
# the log in build/fuzz/logs/, and the script exits 1.
# Afterwards each target's executions are printed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

mode=${1:-short}
build=${VESK_FUZZ_BUILD:-build/fuzz}
timeout=${VESK_FUZZ_TIMEOUT:-10}
case "$mode" in
  short) seconds=${VESK_FUZZ_SECONDS:-60}; jobs=${VESK_FUZZ_JOBS:-8} ;;
  long) seconds=${VESK_FUZZ_SECONDS:-900}; jobs=${VESK_FUZZ_JOBS:-5} ;;
  *) seconds=${2:-${VESK_FUZZ_SECONDS:-60}}; jobs=1 ;;
esac

if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed (Debian packages clang and libclang-rt-dev)" >&2
  exit 1
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVESK_FUZZ=ON -DVESK_SANITIZE=ON -DVESK_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "$(nproc)" >/dev/null

mapfile -t built < "$build/fuzz/targets.txt"
if [ "$mode" = short ] || [ "$mode" = long ]; then
  targets=("${built[@]}")
else
  targets=("$mode")
  printf '%s\n' "${built[@]}" | grep -qx "$mode" || {
    echo "fuzz/run.sh: no target $mode (built: ${built[*]})" >&2; exit 2; }
fi

logs="$build/logs"; findings="$build/findings"; scratch="$build/corpus"
mkdir -p "$logs" "$findings" "$scratch"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Replays the committed inputs once, then fuzzes for the given time.
run_target() {
  local t=$1 exe="$build/fuzz/$1"
  local seeds="fuzz/corpus/$t" regress="fuzz/regressions/$t"
  mkdir -p "$scratch/$t" "$findings/$t"
  local inputs=()
  [ -d "$seeds" ] && inputs+=("$seeds")
  [ -d "$regress" ] && inputs+=("$regress")
  if [ ${#inputs[@]} -gt 0 ]; then
    local files=()
    mapfile -t files < <(find "${inputs[@]}" -type f | sort)
    if [ ${#files[@]} -gt 0 ] &&
       ! "$exe" -timeout="$timeout" -rss_limit_mb=2048 "${files[@]}" > "$logs/$t.replay.log" 2>&1; then
      echo "$t: a committed input fails, see $logs/$t.replay.log"
      return 1
    fi
  fi
  local dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  if "$exe" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
       -max_len=4096 -print_final_stats=1 "${dict[@]}" \
       -artifact_prefix="$findings/$t/" "$scratch/$t" "${inputs[@]}" \
       > "$logs/$t.log" 2>&1; then
    return 0
  fi
  echo "$t: FINDING, see $logs/$t.log and $findings/$t/"
  return 1
}

status=0
pids=(); names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_target "$t" &
  pids+=($!); names+=("$t")
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || status=1
done

echo "fuzz/run.sh $mode: ${seconds}s a target"
for t in "${names[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" 2>/dev/null | grep -o '[0-9]*$' || true)
  printf '  %-22s %s executions\n' "$t" "${runs:-?}"
done
[ "$status" -eq 0 ] && echo "no findings" || echo "FINDINGS: see $findings"
exit "$status"
