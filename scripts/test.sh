#!/usr/bin/env bash
# Runs every test tier: native unit tests, the same with the SIMD kernels left
# out and under the sanitizers, the command-line tests, vesk-color on live
# Xvfb screens, the unit tests of the 32-bit and the 64-bit Windows build
# under wine, the end-to-end tests of both real DLLs under Xvfb and wine, and
# a short run of every fuzz target. Installs what it needs first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
jobs=$(nproc)

scripts/install-deps.sh

step() { echo; echo "=== $* ($((SECONDS / 60)) min $((SECONDS % 60)) s since the start) ==="; }

step "native build and unit tests"
cmake -S . -B build/native -G Ninja -DVESK_BENCH=ON >/dev/null
cmake --build build/native -j "$jobs"
ctest --test-dir build/native --output-on-failure -j "$jobs"

step "unit tests with the SIMD kernels left out (their plain twins alone)"
cmake -S . -B build/nosimd -G Ninja -DVESK_SIMD=OFF -DVESK_BENCH=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/nosimd -j "$jobs" --target unit_tests
ctest --test-dir build/nosimd --output-on-failure -j "$jobs"

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DVESK_SANITIZE=ON -DVESK_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan --output-on-failure -j "$jobs"

step "command-line tests"
tests/cli/run.sh build/native
ASAN_OPTIONS=detect_leaks=1 tests/cli/run.sh build/asan

step "the live X11 screen under Xvfb"
tests/x11/run.sh build/native
ASAN_OPTIONS=detect_leaks=1 tests/x11/run.sh build/asan

step "Windows builds (32-bit and 64-bit) and their unit tests under wine"
source scripts/wine-env.sh
cmake -S . -B build/win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win32 -j "$jobs"
ctest --test-dir build/win32 --output-on-failure
# The 64-bit tree without debug information: the same code (-O2), built in
# a quarter less time on two cores.
cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" >/dev/null
cmake --build build/win64 -j "$jobs"
ctest --test-dir build/win64 --output-on-failure

step "end-to-end tests of both DLLs under Xvfb and wine"
tests/e2e/run.sh build/win32 build/native --win64 build/win64

step "fuzz targets, short run"
fuzz/run.sh short

echo
echo "all test tiers passed in $((SECONDS / 60)) min $((SECONDS % 60)) s"
