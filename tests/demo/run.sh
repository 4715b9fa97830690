#!/usr/bin/env bash
# The demonstration as the README runs it, and what it leaves behind: it
# must end with status 0, show each part (the DLL's calls from VBScript, the
# workbench, the live X11 screen), and leave no X server, painter, wine
# program or wineserver of its own running.
#   tests/demo/run.sh BUILD_NATIVE BUILD_WIN32
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "${1:?usage: run.sh BUILD_NATIVE BUILD_WIN32}" && pwd)
win32=$(cd "${2:?usage: run.sh BUILD_NATIVE BUILD_WIN32}" && pwd)
source "$top/tests/leftovers.sh"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fails=0
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

tag=demo-$$-$RANDOM
VESK_NATIVE_BUILD=$native VESK_WIN32_BUILD=$win32 \
  tagged_run "$tag" timeout -k 10 600 "$top/scripts/demo.sh" >"$log" 2>&1 </dev/null
status=$?
[ "$status" -eq 0 ] || fail "scripts/demo.sh ended with status $status"
# One line of each part: a call through the DLL, the description text from
# the DLL, the workbench on the picture, and the live X11 screen.
for line in \
  'plugin.FindColor(0, 0, 479, 319, "0000FF", 0, 1.0)  ->  "300|60"' \
  'plugin.Get_Plugin_Description("")  ->  "颜色插件"' \
  'check: FindMultiColorEx answers 41|41, and no other point of the rectangle matches' \
  '$ vesk-color IsDisplayDead 420 0 479 39 500' \
  'false'; do
  tr -d '\r' <"$log" | grep -qxF -- "$line" || fail "the demonstration did not print '$line'"
done
check_left "$tag" "scripts/demo.sh" || fails=$((fails + 1))
if [ "$fails" -ne 0 ]; then
  echo "  (its output:)"
  sed 's/^/    | /' "$log" | tail -n 40
fi
echo "demo: $fails failures"
[ "$fails" -eq 0 ]
