#!/usr/bin/env bash
# The live X11 screen beside the file: starts a 1920 x 1080 Xvfb of its own,
# shows a noisy image on it with the test painter and runs bench_x11
# (the same calls on the live screen and on the image file, beside a plain
# streaming read of a 1920 x 1080 buffer).
#   bench/x11_live.sh [BUILD_DIR] [benchmark options...]
# VESK_XVFB_ARGS adds Xvfb options: "-extension MIT-SHM" measures plain
# GetImage.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build/native}; shift || true
cmake --build "$build" --target bench_x11 vesk_x11_painter scene2png >/dev/null
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$tmp"' EXIT

# A scene of many small rectangles of many colors, none of them ABCDEF.
awk 'BEGIN { srand(3); print "size 1920 1080"; print "fill 102030"
  for (i = 0; i < 4000; i++) printf "rect %d %d %d %d %02X%02X%02X\n", int(rand() * 1900), int(rand() * 1060), 2 + int(rand() * 40), 2 + int(rand() * 30), int(rand() * 160), int(rand() * 256), int(rand() * 256) }' >"$tmp/bench.scene"
"$build/tests/tools/scene2png" "$tmp/bench.scene" "$tmp/bench.png"

for n in $(seq 261 320); do
  { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
  # shellcheck disable=SC2086
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp ${VESK_XVFB_ARGS:-} >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; break; }
done
[ -n "${DISPLAY:-}" ] || { echo "x11_live: no Xvfb" >&2; exit 2; }
"$build/tests/x11/vesk_x11_painter" "$tmp/bench.png" --ready "$tmp/ready" &
pids+=($!)
for _ in $(seq 100); do [ -e "$tmp/ready" ] && break; sleep 0.05; done
VESK_BENCH_IMAGE="$tmp/bench.png" "$build/bench/bench_x11" "$@"
