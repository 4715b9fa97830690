#!/usr/bin/env bash
# Latency of VeskPlugin.dll, call by call, under wine on a 1920x1080 Xvfb
# screen (the e2e rig): milliseconds a late-bound call for every screen
# method on a 50 x 50 rectangle and on the whole screen (and GetRGB, which
# reads no screen), each beside the floor of its capture (the same
# rectangles copied by the cheapest GDI sequence) and its ratio to that
# floor. A benchmark: it prints figures and asserts nothing about them.
#
#   tests/e2e/latency.sh BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64] [--runs N] [--rounds N]
#
# With --win64 both DLLs are registered and measured side by side on the
# same screen: the two latency clients (one for each bitness) take turns,
# N runs each (default 3), and the table gives each line's median over the
# runs of the runs' medians for each build (and so of its capture's floor,
# the best GDI sequence for the same rectangles), and the 64-bit one as a
# ratio of the 32-bit one. --rounds goes to each run (vesk_latency.exe).
set -uo pipefail
usage() {
  echo "usage: $0 BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64] [--runs N] [--rounds N]" >&2
  exit 2
}
[ $# -lt 2 ] && usage
top=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
shift 2
win64=""
runs=3
client_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --win64) [ $# -ge 2 ] || usage; win64=$(cd "$2" && pwd); shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; runs=$2; shift 2 ;;
    *) client_args+=("$1"); shift ;;
  esac
done
source "$top/tests/e2e/lib.sh"
e2e_start "$win" "$native" ${win64:+"$win64"}
start_painter latency "$top/tests/e2e/cases/search.scene" || exit 1
: >"$work/run/latency.go"

if [ -z "$win64" ]; then
  wine_run 1800 "$latency" "${client_args[@]}" </dev/null
  status=$?
  stop_painter latency
  exit $status
fi

status=0
for run in $(seq "$runs"); do
  for bits in 32 64; do
    use_build "$bits"
    echo "run $run of $runs, $bits-bit" >&2
    wine_run 1800 "$latency" "${client_args[@]}" </dev/null >"$work/run/latency.$bits.$run.txt" || status=1
  done
done
stop_painter latency
head -n 1 "$work/run/latency.32.1.txt" | sed 's/; milliseconds a call.*//'
# A table line: the line's name in its first 52 columns, then its median,
# its mean and, where measured, the floor of its capture (latency.cpp).
awk -v runs="$runs" '
  function median(list,    a, n, i, j, t) {
    n = split(list, a, " ")
    if (n == 0) return ""
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  function ms(v) { return v == "" ? sprintf("%9s", "-") : sprintf("%9.3f", v) }
  FNR == 1 { n = split(FILENAME, part, "."); bits = part[n - 2]; next }
  {
    name = substr($0, 1, 52); sub(/ +$/, "", name)
    n = split(substr($0, 53), field, " ")
    if (n < 2 || field[1] !~ /^[0-9.]+$/) next
    if (!(name in seen)) { seen[name] = 1; order[++lines] = name }
    times[name, bits] = times[name, bits] " " field[1]
    if (field[3] ~ /^[0-9.]+$/) floors[name, bits] = floors[name, bits] " " field[3]
  }
  END {
    printf "%-52s %9s %9s %9s %9s %6s\n", "milliseconds a call, median of " runs " runs",
           "32-bit", "floor", "64-bit", "floor", "64/32"
    for (k = 1; k <= lines; k++) {
      name = order[k]; a = median(times[name, 32]); b = median(times[name, 64])
      printf "%-52s %s %s %s %s %6s\n", name, ms(a), ms(median(floors[name, 32])), ms(b),
             ms(median(floors[name, 64])), (a > 0 ? sprintf("%.2f", b / a) : "-")
    }
  }' "$work"/run/latency.32.*.txt "$work"/run/latency.64.*.txt
exit $status
