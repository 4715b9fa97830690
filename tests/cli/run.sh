#!/usr/bin/env bash
# Runs the command-line tests (tests/cli/test_*.sh) against BUILD_DIR's
# vesk-color and scene2png. Each test sources lib.sh and uses its checks.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
export VESK_COLOR="$build/tools/vesk-color/vesk-color"
export SCENE2PNG="$build/tests/tools/scene2png"
# The method table's list, which the build writes from its description.
export VESK_METHODS="$build/generated/methods.txt"
export CLI_TMP=$(mktemp -d)
# These tests read image files; the live display has a tier of its own
# (tests/x11), and a screen method here must not reach one.
unset DISPLAY
trap 'rm -rf "$CLI_TMP"' EXIT
failed=0; passed=0
for t in "$here"/test_*.sh; do
  if bash "$t"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $(basename "$t")"; fi
done
echo "cli: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
