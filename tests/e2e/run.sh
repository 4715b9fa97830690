#!/usr/bin/env bash
# End-to-end tests of VeskPlugin.dll under Xvfb and wine.
#
#   tests/e2e/run.sh BUILD_WIN32 BUILD_NATIVE [NAME ...]
#
# Registers the DLL in the private wine prefix, runs the C++ automation client,
# then every case tests/e2e/cases/NAME.js and NAME.vbs under the 32-bit cscript
# (or only the cases named). A case passes when cscript exits with 0.
#
# Case files beside a script:
#   NAME.scene    a scene for scene2png; the rig shows it full-size at (0,0)
#                 in a topmost window before the case starts
#   NAME.painter  one line of extra painter arguments, for example
#                 --change-after 300 X Y W H BBGGRR  (300 ms after the case is
#                 started, the rectangle turns that color)
# Before each case the language file beside the DLL is removed. The case sees
# VESK_DLL and VESK_LANG_FILE (Windows paths) in its environment.
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_WIN32 BUILD_NATIVE [NAME ...]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
shift 2
only=("$@")

dll=$win/src/plugin/com/VeskPlugin.dll
painter=$win/tests/e2e/vesk_painter.exe
client=$win/tests/e2e/vesk_e2e_client.exe
scene2png=$native/tests/tools/scene2png
for f in "$dll" "$painter" "$client" "$scene2png"; do
  if [ ! -f "$f" ]; then
    echo "e2e: missing $f (build both trees first)" >&2
    exit 2
  fi
done

source "$top/scripts/wine-env.sh"
# Wine takes its ANSI code page from the locale: 936, the code page of the
# plug-in's built-in texts.
wine_env=(env -u LC_ALL -u LC_CTYPE LANG=zh_CN.UTF-8)

CASE_TIMEOUT=${VESK_E2E_TIMEOUT:-120}
READY_TIMEOUT=60

# One run at a time per prefix: the registration and C:\vesk are shared.
exec 9>"$WINEPREFIX/.vesk-e2e.lock"
if ! flock -w 900 9; then
  echo "e2e: another run holds $WINEPREFIX" >&2
  exit 2
fi

work=$WINEPREFIX/drive_c/vesk
rm -rf "$work/run"
mkdir -p "$work/run"
cp "$dll" "$work/VeskPlugin.dll"
cp "$painter" "$work/vesk_painter.exe"
cp "$client" "$work/vesk_e2e_client.exe"
export VESK_DLL='C:\vesk\VeskPlugin.dll'
export VESK_LANG_FILE='C:\vesk\VeskPlugin.ini'

# Windows path of a file under the prefix's drive C, or of any file through
# drive Z (the root of the file system).
winpath() {
  local p=$1
  case $p in
    "$WINEPREFIX/drive_c/"*) p="C:\\${p#"$WINEPREFIX/drive_c/"}" ;;
    *) p="Z:$p" ;;
  esac
  printf '%s' "${p//\//\\}"
}

xvfb_pid=""
painter_pid=""
cleanup() {
  if [ -n "$painter_pid" ]; then kill "$painter_pid" 2>/dev/null; wait "$painter_pid" 2>/dev/null; fi
  # Let the prefix's own processes (the desktop) end before the display goes.
  [ -n "$xvfb_pid" ] && timeout 20 wineserver -w 2>/dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display of our own, on the first free number.
for n in $(seq 91 160); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
    export DISPLAY=":$n"
    break
  fi
  xvfb_pid=""
done
if [ -z "${DISPLAY:-}" ] || [ -z "$xvfb_pid" ]; then
  echo "e2e: could not start Xvfb" >&2
  exit 2
fi

# Runs a wine program with a time limit.
wine_run() {
  local limit=$1
  shift
  "${wine_env[@]}" timeout -k 10 "$limit" wine "$@"
}

if ! wine_run 120 'C:\windows\syswow64\regsvr32.exe' /s "$VESK_DLL"; then
  echo "e2e: regsvr32 failed to register $VESK_DLL" >&2
  exit 1
fi

passed=0
failed=0
failures=()

report() {  # name status log
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS $1"
  else
    failed=$((failed + 1))
    failures+=("$1")
    echo "FAIL $1 (status $2)"
    # The failed checks, then the end of the log (where a crash or a hang
    # shows); the whole log stays in $3.
    { grep '^FAIL' "$3" | head -n 100; echo "..."; tail -n 15 "$3"; } | sed 's/^/    | /'
    echo "    (log: $3)"
  fi
}

wanted() {
  [ ${#only[@]} -eq 0 ] && return 0
  local w
  for w in "${only[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

start_painter() {  # name scene [painter-arguments-file]
  local name=$1 scene=$2 args_file=${3:-} extra=()
  local png=$work/run/$name.png ready=$work/run/$name.ready
  rm -f "$ready" "$work/run/$name.go" "$work/run/$name.stop"
  if ! "$scene2png" "$scene" "$png"; then
    echo "scene2png could not draw $scene"
    return 1
  fi
  if [ -n "$args_file" ] && [ -f "$args_file" ]; then
    read -r -a extra <"$args_file" || true
  fi
  "${wine_env[@]}" wine "$work/vesk_painter.exe" "$(winpath "$png")" \
    --ready "$(winpath "$ready")" --go "$(winpath "$work/run/$name.go")" \
    --stop "$(winpath "$work/run/$name.stop")" "${extra[@]}" &
  painter_pid=$!
  local waited=0
  while [ ! -f "$ready" ]; do
    if ! kill -0 "$painter_pid" 2>/dev/null; then
      echo "the painter exited before it was ready"
      painter_pid=""
      return 1
    fi
    if [ $waited -ge $((READY_TIMEOUT * 10)) ]; then
      echo "the painter was not ready after ${READY_TIMEOUT} s"
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 0
}

stop_painter() {  # name
  [ -n "$painter_pid" ] || return 0
  : >"$work/run/$1.stop"
  for _ in $(seq 50); do
    kill -0 "$painter_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$painter_pid" 2>/dev/null
  wait "$painter_pid" 2>/dev/null
  painter_pid=""
}

# The automation client: HRESULTs, VARIANT types and the entry points.
if wanted client; then
  log=$work/run/client.log
  wine_run 300 "$work/vesk_e2e_client.exe" "$VESK_DLL" >"$log" 2>&1
  status=$?
  report client "$status" "$log"
fi
# The same client with hostile arguments for every method and position.
if wanted client-bad-input; then
  log=$work/run/client-bad-input.log
  : >"$log"
  status=0
  start_painter client "$top/tests/e2e/client.scene" >>"$log" 2>&1 || status=1
  if [ $status -eq 0 ]; then
    wine_run 900 "$work/vesk_e2e_client.exe" --bad-input "$VESK_DLL" >>"$log" 2>&1
    status=$?
    [ $status -eq 124 ] && echo "timed out after 900 s; the last call above did not return" >>"$log"
  fi
  stop_painter client
  report client-bad-input "$status" "$log"
fi

shopt -s nullglob
for script in "$top"/tests/e2e/cases/*.vbs "$top"/tests/e2e/cases/*.js; do
  file=$(basename "$script")
  name=${file%.*}
  wanted "$name" || wanted "$file" || continue
  log=$work/run/$file.log
  : >"$log"
  rm -f "$work/VeskPlugin.ini"
  status=0
  if [ -f "$top/tests/e2e/cases/$name.scene" ]; then
    start_painter "$name" "$top/tests/e2e/cases/$name.scene" "$top/tests/e2e/cases/$name.painter" >>"$log" 2>&1 || status=1
  fi
  if [ $status -eq 0 ]; then
    [ -n "$painter_pid" ] && : >"$work/run/$name.go"
    # Wine's cscript ends with status 0 when an unhandled error stops the
    # script; its OnScriptError notice (a wscript "fixme") tells us instead.
    WINEDEBUG=${VESK_E2E_WINEDEBUG:--all,fixme+wscript,warn+jscript} \
      wine_run "$CASE_TIMEOUT" 'C:\windows\syswow64\cscript.exe' //nologo "$(winpath "$script")" 2>&1 \
      | grep -v 'fixme:wscript:set_host_properties' >>"$log"
    status=${PIPESTATUS[0]}
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
      echo "timed out after $CASE_TIMEOUT s" >>"$log"
    elif grep -q -e 'ActiveScriptSite_OnScriptError' -e 'ParseScriptText failed' "$log"; then
      echo "an unhandled script error (compile or run time) stopped the case" >>"$log"
      [ $status -eq 0 ] && status=1
    fi
  fi
  stop_painter "$name"
  report "$file" "$status" "$log"
done

echo "e2e: $passed passed, $failed failed"
[ $failed -eq 0 ]
