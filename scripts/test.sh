#!/usr/bin/env bash
# Runs every test tier: native unit tests, the same with the SIMD kernels left
# out and under the sanitizers, the command-line tests, vesk-color on live
# Xvfb screens, the unit tests of the 32-bit and the 64-bit Windows build
# under wine, the end-to-end tests of both real DLLs under Xvfb and wine, the
# install rules of each build, the demonstration, and a short run of every
# fuzz target. Installs what it needs first. The builds are the presets of
# CMakePresets.json; the X displays are the first free numbers from
# VESK_DISPLAY_BASE (tests/xvfb.sh). VESK_JOBS caps the parallel jobs of the
# builds and ctest (default: the number of processors).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=${VESK_JOBS:-$(nproc)}
source tests/leftovers.sh

scripts/install-deps.sh

# A step runs with a mark of its own in the environment of everything it
# starts: whatever of it is still running after the step (an X server, a
# painter, a wine program or wineserver) fails the run.
steps=0
step() {  # title function
  local title=$1 tag status
  echo
  echo "=== $title ($((SECONDS / 60)) min $((SECONDS % 60)) s since the start) ==="
  steps=$((steps + 1))
  tag=test-$$-$steps
  set +e
  (set -e; export VESK_RUN_TAG=$tag; "$2")
  status=$?
  set -e
  check_left "$tag" "the step '$title'" || status=1
  [ "$status" -eq 0 ] || exit "$status"
}

# The preset's tree, configured and built.
build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

native_units() {
  build native
  ctest --test-dir build/native --output-on-failure -j "$jobs"
}

nosimd_units() {
  build nosimd
  ctest --test-dir build/nosimd --output-on-failure -j "$jobs"
}

sanitized_units() {
  build asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
}

command_line() {
  tests/cli/run.sh build/native
  ASAN_OPTIONS=detect_leaks=1 tests/cli/run.sh build/asan
}

live_x11() {
  tests/x11/run.sh build/native
  ASAN_OPTIONS=detect_leaks=1 tests/x11/run.sh build/asan
}

windows_units() {
  source scripts/wine-env.sh
  build win32
  ctest --test-dir build/win32 --output-on-failure
  build win64
  ctest --test-dir build/win64 --output-on-failure
  # The tests' wine programs are done; the prefix's own end with them.
  timeout 60 wineserver -w
}

end_to_end() {
  tests/e2e/run.sh build/win32 build/native --win64 build/win64
}

install_rules() {
  tests/install/run.sh build/native build/win32 build/win64
}

demonstration() {
  tests/demo/run.sh build/native build/win32
}

fuzz_short() {
  fuzz/run.sh short
}

step "native build and unit tests" native_units
step "unit tests with the SIMD kernels left out (their plain twins alone)" nosimd_units
step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer" sanitized_units
step "command-line tests" command_line
step "the live X11 screen under Xvfb" live_x11
step "Windows builds (32-bit and 64-bit) and their unit tests under wine" windows_units
step "end-to-end tests of both DLLs under Xvfb and wine" end_to_end
step "cmake --install of each build into a temporary prefix" install_rules
step "the demonstration, and that it leaves nothing running" demonstration
step "fuzz targets, short run" fuzz_short

echo
echo "all test tiers passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
