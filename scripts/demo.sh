#!/usr/bin/env bash
# The demonstration: builds the native and Windows trees, registers
# VeskPlugin.dll in the private wine prefix on a display of its own, shows a
# scene at the top left of that screen and runs scripts/demo.vbs, which calls
# the methods and prints each call with its answer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
native=${VESK_NATIVE_BUILD:-build/native}
win32=${VESK_WIN32_BUILD:-build/win32}

scripts/install-deps.sh

echo "== building ($native, $win32)"
[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja >/dev/null
cmake --build "$native" -j "$jobs" --target scene2png vesk-color
[ -f "$win32/build.ninja" ] || \
  cmake -S . -B "$win32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$win32" -j "$jobs" --target VeskPlugin vesk_painter vesk_e2e_client

echo "== starting Xvfb and wine, registering the DLL"
set +e
source tests/e2e/lib.sh
e2e_start "$win32" "$native"
echo "   display $DISPLAY, DLL $VESK_DLL"

start_painter demo scripts/demo.scene scripts/demo.painter || exit 1
: >"$work/run/demo.go"

echo "== scripts/demo.vbs"
# The script writes its lines in UTF-16 to VESK_DEMO_OUT; anything cscript
# itself prints is in the ANSI code page, GBK.
out=$work/run/demo.txt
rm -f "$out"
VESK_DEMO_OUT=$(winpath "$out") \
  wine_run 300 'C:\windows\syswow64\cscript.exe' //nologo "$(winpath "$top/scripts/demo.vbs")" \
  >"$work/run/demo.log" 2>&1 </dev/null
status=$?
stop_painter demo
[ -f "$out" ] && iconv -f UTF-16 -t UTF-8 "$out"
iconv -f GBK -t UTF-8 -c "$work/run/demo.log"
if [ -f "$work/VeskPlugin.ini" ]; then
  echo "== the language file beside the DLL (C:\vesk\VeskPlugin.ini), as the calls left it"
  iconv -f GBK -t UTF-8 -c "$work/VeskPlugin.ini"
fi

echo "== the workbench on the same scene: vesk-color on the picture scene2png draws of it"
shot=$work/run/demo.png
"$native/tests/tools/scene2png" scripts/demo.scene "$shot"
vc() { echo "\$ vesk-color --screen demo.png $*"; "$native/tools/vesk-color/vesk-color" --screen "$shot" "$@" 2>&1; }
vc pick 45 45
vc --explain FindColor 0 0 479 319 FE0000 0 1.0
vc --explain FindMultiColorEx 0 0 479 319 FFFFFF '1|0|00FFFE' 1.0 1
vc --mark "$work/run/demo-blocks.png" GetBlockRange 0 0 479 319 00FF00 1.0
echo "   (the blocks drawn on the scene: $work/run/demo-blocks.png)"
vc pattern 41 41

[ $status -eq 0 ] || echo "demo.vbs ended with status $status"
exit $status
