#!/usr/bin/env bash
# Latency of VeskPlugin.dll, call by call, under wine on a 1920x1080 Xvfb
# screen (the e2e rig): milliseconds a late-bound call for every screen
# method on a 50 x 50 rectangle and on the whole screen (and GetRGB, which
# reads no screen), each beside the floor of its capture (the same
# rectangles copied by the cheapest GDI sequence) and its ratio to that
# floor. A benchmark: it prints figures and asserts nothing about them.
#
#   tests/e2e/latency.sh BUILD_WIN32 BUILD_NATIVE [--rounds N]
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_WIN32 BUILD_NATIVE [--rounds N]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
shift 2
source "$top/tests/e2e/lib.sh"
e2e_start "$win" "$native"
cp "$win/tests/e2e/latency/vesk_latency.exe" "$work/vesk_latency.exe"
start_painter latency "$top/tests/e2e/cases/search.scene" || exit 1
: >"$work/run/latency.go"
wine_run 1800 "$work/vesk_latency.exe" "$@" </dev/null
status=$?
stop_painter latency
exit $status
