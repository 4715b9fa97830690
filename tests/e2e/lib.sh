# Sourced by run.sh and scripts/demo.sh: the private wine prefix, an Xvfb
# display of our own, the registered DLL, and the painter that shows scenes.
#
#   e2e_start BUILD_WIN32 BUILD_NATIVE
#
# The display is 1920x1080 at 24 bits a pixel, or at VESK_E2E_DEPTH bits
# (8, 16, 24); e2e_stop ends the display and the prefix's processes, so that
# e2e_start can start the rig again at another depth.
# leaves: $work (the folder C:\vesk of the prefix, with the DLL and the
# programs), VESK_DLL and VESK_LANG_FILE (Windows paths), DISPLAY, and the
# functions below. Whatever it starts is stopped when the calling shell exits.

e2e_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Wine takes its ANSI code page from the locale: 936, the code page of the
# plug-in's built-in texts. It needs LC_ALL; LANG alone gives 1252 where glibc
# lacks the zh_CN locale.
wine_env=(env LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8)
# A crashing program must end and fail its case, not wait in the debugger.
wine_env+=("WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=};winedbg.exe=d")

READY_TIMEOUT=60
xvfb_pid=""
painter_pid=""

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

# wine_run SECONDS PROGRAM ARGS...: a wine program with a time limit.
wine_run() {
  local limit=$1
  shift
  "${wine_env[@]}" timeout -k 10 "$limit" wine "$@"
}

e2e_cleanup() {
  if [ -n "$painter_pid" ]; then kill "$painter_pid" 2>/dev/null; wait "$painter_pid" 2>/dev/null; fi
  painter_pid=""
  # Let the prefix's own processes (the desktop) end before the display goes.
  [ -n "$xvfb_pid" ] && timeout 20 wineserver -w 2>/dev/null
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  xvfb_pid=""
}

# Ends the rig that e2e_start started: the painter, the prefix's processes
# (its desktop belongs to the display) and the display.
e2e_stop() {
  e2e_cleanup
  timeout 60 wineserver -k 2>/dev/null
  timeout 20 wineserver -w 2>/dev/null
  return 0
}

e2e_start() {
  local win native f n
  win=$(cd "$1" && pwd)
  native=$(cd "$2" && pwd)
  local dll=$win/src/plugin/com/VeskPlugin.dll
  local painter=$win/tests/e2e/vesk_painter.exe
  local client=$win/tests/e2e/vesk_e2e_client.exe
  scene2png=$native/tests/tools/scene2png
  for f in "$dll" "$painter" "$client" "$scene2png"; do
    if [ ! -f "$f" ]; then
      echo "e2e: missing $f (build both trees first)" >&2
      exit 2
    fi
  done

  source "$e2e_top/scripts/wine-env.sh"

  # One run at a time per prefix: the registration and C:\vesk are shared.
  exec 9>"$WINEPREFIX/.vesk-e2e.lock"
  if ! flock -w 900 9; then
    echo "e2e: another run holds $WINEPREFIX" >&2
    exit 2
  fi

  # The prefix's desktop takes its display from the process that started it:
  # let a wineserver that programs without a display (the unit tests) left
  # behind end first, so that ours starts on our Xvfb.
  timeout 60 wineserver -w 2>/dev/null

  work=$WINEPREFIX/drive_c/vesk
  rm -rf "$work/run"
  mkdir -p "$work/run"
  cp "$dll" "$work/VeskPlugin.dll"
  cp "$painter" "$work/vesk_painter.exe"
  cp "$client" "$work/vesk_e2e_client.exe"
  rm -f "$work/VeskPlugin.ini"
  export VESK_DLL='C:\vesk\VeskPlugin.dll'
  export VESK_LANG_FILE='C:\vesk\VeskPlugin.ini'

  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM

  # A display of our own, on the first free number.
  for n in $(seq 91 160); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "1920x1080x${VESK_E2E_DEPTH:-24}" -nolisten tcp >/dev/null 2>&1 &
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
  if [ -z "$xvfb_pid" ]; then
    echo "e2e: could not start Xvfb" >&2
    exit 2
  fi

  # A prefix that is still starting up can make the first wine call fail:
  # registration gets three tries.
  local try
  for try in 1 2 3; do
    wine_run 120 'C:\windows\syswow64\regsvr32.exe' /s "$VESK_DLL" && return 0
    echo "e2e: regsvr32 failed to register $VESK_DLL (try $try)" >&2
    sleep 2
  done
  exit 1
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

