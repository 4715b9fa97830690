#!/usr/bin/env bash
# The demonstration: builds the native and Windows trees, registers
# VeskPlugin.dll in the private wine prefix on a display of its own, shows a
# scene at the top left of that screen and runs scripts/demo.vbs, which calls
# the methods and prints each call with its answer. Then the workbench of
# vesk-color on a picture of the same scene, and vesk-color on a live X11
# screen of its own that shows that picture.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)
native=${VESK_NATIVE_BUILD:-build/native}
win32=${VESK_WIN32_BUILD:-build/win32}

scripts/install-deps.sh

echo "== building ($native, $win32)"
[ -f "$native/build.ninja" ] || cmake -S . -B "$native" -G Ninja >/dev/null
cmake --build "$native" -j "$jobs" --target scene2png vesk-color vesk_x11_painter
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

echo "== vesk-color on a live X11 screen: an Xvfb of its own that shows the same picture"
X11_PAINTER=$native/tests/x11/vesk_x11_painter
X11_TMP=$work/run
source tests/x11/lib.sh
# Each library ends what it started: the X11 screen and its painter, then
# the rig's painter, wine and display.
trap 'x11_cleanup; e2e_cleanup' EXIT
e2e_display=$DISPLAY
if x11_start_xvfb -screen 0 480x320x24 && x11_paint "$shot"; then
  lv() { echo "\$ vesk-color $*"; "$native/tools/vesk-color/vesk-color" "$@" 2>&1; }
  echo "   (no --screen: vesk-color reads DISPLAY=$DISPLAY)"
  lv GetPixelColor 45 45 0
  lv FindColor 0 0 479 319 FF0000 0 1.0
  lv FindMultiColorEx 0 0 479 319 FFFFFF '1|0|00FFFF' 1.0 1
  lv GetBlockRange 0 0 479 319 00FF00 1.0
  lv IsDisplayDead 0 0 479 319 500
  x11_stop_painter
  echo "   (the painter now repaints the corner (420, 0)-(479, 39) every 20 ms)"
  x11_paint "$shot" --tick 420 0 60 40
  lv IsDisplayDead 420 0 479 39 500
  lv IsDisplayDead 0 0 399 319 500
  lv --display :9999 FindColor 0 0 479 319 FF0000 0 1.0
fi
x11_cleanup
export DISPLAY=$e2e_display

[ $status -eq 0 ] || echo "demo.vbs ended with status $status"
exit $status
