#!/usr/bin/env bash
# The live X11 screen beside the file: starts a 1920 x 1080 Xvfb of its own,
# shows a noisy image on it with the test painter and runs bench_x11
# (the same calls on the live screen and on the image file, beside a plain
# streaming read of a 1920 x 1080 buffer).
#   bench/x11_live.sh [BUILD_DIR] [benchmark options...]
# VESK_XVFB_ARGS adds Xvfb options: "-extension MIT-SHM" measures plain
# GetImage. The display number is the first free one from VESK_DISPLAY_BASE
# (tests/xvfb.sh).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/native}; shift || true
cmake --build "$build" --target bench_x11 vesk_x11_painter scene2png >/dev/null
tmp=$(mktemp -d)
X11_PAINTER=$build/tests/x11/vesk_x11_painter
X11_TMP=$tmp
source "$top/tests/x11/lib.sh"
trap 'x11_cleanup; rm -rf "$tmp"' EXIT

# A scene of many small rectangles of many colors, none of them ABCDEF.
awk 'BEGIN { srand(3); print "size 1920 1080"; print "fill 102030"
  for (i = 0; i < 4000; i++) printf "rect %d %d %d %d %02X%02X%02X\n", int(rand() * 1900), int(rand() * 1060), 2 + int(rand() * 40), 2 + int(rand() * 30), int(rand() * 160), int(rand() * 256), int(rand() * 256) }' >"$tmp/bench.scene"
"$build/tests/tools/scene2png" "$tmp/bench.scene" "$tmp/bench.png"

# shellcheck disable=SC2086
x11_start_xvfb -screen 0 1920x1080x24 ${VESK_XVFB_ARGS:-} || exit 2
x11_paint "$tmp/bench.png" || exit 2
VESK_BENCH_IMAGE="$tmp/bench.png" "$build/bench/bench_x11" "$@"
