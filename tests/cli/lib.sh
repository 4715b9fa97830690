# Sourced by the command-line tests.
#   expect_out "expected line" ARGS...     vesk-color prints exactly that, exit 0
#   expect_fail STATUS "stderr part" ARGS... exit STATUS, stderr contains part
#   scene NAME <<EOF ... EOF               draws a scene, sets $SCREEN to its PNG
#   run_limited ARGS...                    vesk-color under a memory limit
#                                          (LIMIT_KB, default 400000 KB of
#                                          address space) and 60 s
set -u
fails=0
expect_out() {
  local want=$1; shift
  local got status
  got=$("$VESK_COLOR" "$@" 2>"$CLI_TMP/err"); status=$?
  if [ "$status" -ne 0 ] || [ "$got" != "$want" ]; then
    echo "  FAIL: vesk-color $* -> '$got' (exit $status), want '$want'"; sed 's/^/    stderr: /' "$CLI_TMP/err"
    fails=$((fails + 1))
  fi
}
expect_fail() {
  local want_status=$1 part=$2; shift 2
  local status
  "$VESK_COLOR" "$@" >"$CLI_TMP/out" 2>"$CLI_TMP/err"; status=$?
  if [ "$status" -ne "$want_status" ] || ! grep -qF -- "$part" "$CLI_TMP/err"; then
    echo "  FAIL: vesk-color $* -> exit $status, stderr '$(cat "$CLI_TMP/err")', want exit $want_status with '$part'"
    fails=$((fails + 1))
  fi
}
scene() {
  local name=$1
  cat >"$CLI_TMP/$name.scene"
  "$SCENE2PNG" "$CLI_TMP/$name.scene" "$CLI_TMP/$name.png" || { echo "  FAIL: scene $name"; fails=$((fails + 1)); }
  SCREEN="$CLI_TMP/$name.png"
}
# The sanitizers reserve far more address space than any limit allows.
limited=true
ldd "$VESK_COLOR" 2>/dev/null | grep -q 'lib[at]san' && limited=false
run_limited() {
  if $limited; then
    (ulimit -v "${LIMIT_KB:-400000}"; exec timeout 60 "$VESK_COLOR" "$@")
  else
    timeout 60 "$VESK_COLOR" "$@"
  fi
}
finish() { [ "$fails" -eq 0 ]; exit $?; }
