# Sourced by run.sh, latency.sh and scripts/demo.sh: the private wine prefix,
# an Xvfb display of our own, the registered DLLs, and the painter that shows
# scenes.
#
#   e2e_start BUILD_WIN32 BUILD_NATIVE [BUILD_WIN64]
#
# Registers VeskPlugin.dll with the 32-bit regsvr32 and, given the 64-bit
# tree, VeskPlugin64.dll with the 64-bit one, side by side in the one 64-bit
# prefix. The display is 1920x1080 at 24 bits a pixel, or at VESK_E2E_DEPTH
# bits (8, 16, 24); e2e_stop ends the display and the prefix's processes, so
# that e2e_start can start the rig again at another depth.
# leaves: $work (the folder C:\vesk of the prefix, with the DLLs, the
# programs and the method table's list), $e2e_builds (the bitnesses
# registered: "32" or "32 64"), DISPLAY, the build of `use_build 32`
# selected, and the functions below. Whatever it starts is stopped when the
# calling shell exits.
#
#   use_build 32|64
#
# selects a build for what follows: wine_run starts programs with its loader,
# $client, $soak, $latency and $vesk_color_exe (the Windows vesk-color) name
# its programs in $work, and its cases see
# VESK_BITS, VESK_DLL and VESK_LANG_FILE, VESK_CSCRIPT and VESK_REGSVR32 (the
# host's tools of that bitness), VESK_CLIENT (the C++ client of that
# bitness) and VESK_METHODS (the method table's list, methods.txt), as
# Windows paths; with both builds
# registered also VESK_OTHER_DLL, VESK_OTHER_CSCRIPT, VESK_OTHER_REGSVR32 and
# VESK_OTHER_CLIENT for the other one, as a process of the selected bitness
# reaches them.

e2e_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Wine takes its ANSI code page from the locale: 936, the code page of the
# plug-in's built-in texts. It needs LC_ALL; LANG alone gives 1252 where glibc
# lacks the zh_CN locale.
wine_env=(env LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8)
# A crashing program must end and fail its case, not wait in the debugger.
wine_env+=("WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=};winedbg.exe=d")

source "$e2e_top/tests/xvfb.sh"

READY_TIMEOUT=60
# The rig's own processes, apart from those of tests/x11/lib.sh, which the
# demonstration sources beside this file.
e2e_xvfb_pid=""
e2e_painter_pid=""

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

# Debian's `wine` starts every program of the prefix's system folder as a
# 32-bit process (C:\windows\system32\cscript.exe included); the 64-bit host
# programs are started by the 64-bit loader.
wine64_loader=/usr/lib/wine/wine64
wine_loader=wine

# wine_run SECONDS PROGRAM ARGS...: a wine program of the selected build's
# bitness with a time limit; under the locale $wine_locale when it is set
# (wine takes each process's ANSI code page from its own locale).
wine_locale=""
wine_run() {
  local limit=$1
  shift
  "${wine_env[@]}" ${wine_locale:+"LC_ALL=$wine_locale" "LANG=$wine_locale"} \
    timeout -k 10 "$limit" "$wine_loader" "$@"
}

# Where a process of bitness $1 finds the system programs of bitness $2:
# its own in system32 (syswow64 is the same for a 32-bit one), the 32-bit
# ones in syswow64, and a 32-bit process the 64-bit ones in sysnative.
system_folder() {
  if [ "$2" = 32 ]; then
    printf '%s' 'C:\windows\syswow64'
  elif [ "$1" = 32 ]; then
    printf '%s' 'C:\windows\sysnative'
  else
    printf '%s' 'C:\windows\system32'
  fi
}

# The file names of each build in $work.
dll_name() { [ "$1" = 64 ] && echo VeskPlugin64 || echo VeskPlugin; }
program_name() { [ "$1" = 64 ] && echo "${2}64.exe" || echo "${2}.exe"; }

use_build() {
  local bits=$1 other="" b
  for b in $e2e_builds; do [ "$b" != "$bits" ] && other=$b; done
  if [ "$bits" = 64 ]; then wine_loader=$wine64_loader; else wine_loader=wine; fi
  client=$work/$(program_name "$bits" vesk_e2e_client)
  soak=$work/$(program_name "$bits" vesk_soak)
  latency=$work/$(program_name "$bits" vesk_latency)
  vesk_color_exe=$work/$(program_name "$bits" vesk-color)
  export VESK_BITS=$bits
  export VESK_DLL="C:\\vesk\\$(dll_name "$bits").dll"
  export VESK_LANG_FILE="C:\\vesk\\$(dll_name "$bits").ini"
  export VESK_CSCRIPT="$(system_folder "$bits" "$bits")\\cscript.exe"
  export VESK_REGSVR32="$(system_folder "$bits" "$bits")\\regsvr32.exe"
  export VESK_CLIENT="C:\\vesk\\$(program_name "$bits" vesk_e2e_client)"
  export VESK_METHODS='C:\vesk\methods.txt'
  if [ -n "$other" ]; then
    export VESK_OTHER_DLL="C:\\vesk\\$(dll_name "$other").dll"
    export VESK_OTHER_CSCRIPT="$(system_folder "$bits" "$other")\\cscript.exe"
    export VESK_OTHER_REGSVR32="$(system_folder "$bits" "$other")\\regsvr32.exe"
    export VESK_OTHER_CLIENT="C:\\vesk\\$(program_name "$other" vesk_e2e_client)"
  else
    unset VESK_OTHER_DLL VESK_OTHER_CSCRIPT VESK_OTHER_REGSVR32 VESK_OTHER_CLIENT
  fi
}

e2e_cleanup() {
  if [ -n "$e2e_painter_pid" ]; then kill "$e2e_painter_pid" 2>/dev/null; wait "$e2e_painter_pid" 2>/dev/null; fi
  e2e_painter_pid=""
  # Let the prefix's own processes (the desktop) end before the display
  # goes; what has not ended by then is ended. The prefix is this run's alone
  # (e2e_start holds its lock), so its processes are ours.
  if [ -n "$e2e_xvfb_pid" ]; then
    timeout 20 wineserver -w 2>/dev/null || { timeout 60 wineserver -k 2>/dev/null; timeout 20 wineserver -w 2>/dev/null; }
    kill "$e2e_xvfb_pid" 2>/dev/null
    wait "$e2e_xvfb_pid" 2>/dev/null
  fi
  e2e_xvfb_pid=""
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
  local win native win64="" f n
  win=$(cd "$1" && pwd)
  native=$(cd "$2" && pwd)
  [ -n "${3:-}" ] && win64=$(cd "$3" && pwd)
  # What each build brings into C:\vesk: the DLL and the programs; the
  # soak and latency clients only where they were built.
  local -A from=()
  from[VeskPlugin.dll]=$win/src/plugin/com/VeskPlugin.dll
  from[vesk_painter.exe]=$win/tests/e2e/vesk_painter.exe
  from[vesk_e2e_client.exe]=$win/tests/e2e/vesk_e2e_client.exe
  from[vesk_soak.exe]=$win/tests/e2e/soak/vesk_soak.exe
  from[vesk_latency.exe]=$win/tests/e2e/latency/vesk_latency.exe
  from[vesk-color.exe]=$win/tools/vesk-color/vesk-color.exe
  from[methods.txt]=$win/generated/methods.txt
  local required=(VeskPlugin.dll vesk_painter.exe vesk_e2e_client.exe methods.txt)
  e2e_builds=32
  if [ -n "$win64" ]; then
    e2e_builds="32 64"
    from[VeskPlugin64.dll]=$win64/src/plugin/com/VeskPlugin64.dll
    from[vesk_e2e_client64.exe]=$win64/tests/e2e/vesk_e2e_client.exe
    from[vesk_soak64.exe]=$win64/tests/e2e/soak/vesk_soak.exe
    from[vesk_latency64.exe]=$win64/tests/e2e/latency/vesk_latency.exe
    from[vesk-color64.exe]=$win64/tools/vesk-color/vesk-color.exe
    required+=(VeskPlugin64.dll vesk_e2e_client64.exe)
  fi
  scene2png=$native/tests/tools/scene2png
  vesk_color=$native/tools/vesk-color/vesk-color
  for f in "${required[@]}"; do
    if [ ! -f "${from[$f]}" ]; then
      echo "e2e: missing ${from[$f]} (build the trees first)" >&2
      exit 2
    fi
  done
  if [ ! -f "$scene2png" ]; then
    echo "e2e: missing $scene2png (build the trees first)" >&2
    exit 2
  fi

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
  # For cases that start the native vesk-color beside the DLL: its path and
  # that of C:\vesk on this side.
  export VESK_NATIVE_COLOR=$vesk_color VESK_NATIVE_WORK=$work
  # The logs of a run stay when the rig starts again at another depth.
  if [ -z "${e2e_started:-}" ]; then
    rm -rf "$work/run"
    e2e_started=1
  fi
  mkdir -p "$work/run"
  rm -f "$work"/*.dll "$work"/*.exe "$work"/*.ini
  for f in "${!from[@]}"; do
    [ -f "${from[$f]}" ] && cp "${from[$f]}" "$work/$f"
  done

  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM

  # A display of our own, on the first free number from VESK_DISPLAY_BASE.
  local display
  if ! own_xvfb e2e_xvfb_pid display -screen 0 "1920x1080x${VESK_E2E_DEPTH:-24}"; then
    echo "e2e: could not start Xvfb" >&2
    exit 2
  fi
  export DISPLAY=$display

  # Each build with the regsvr32 of its bitness, into its registry view. A
  # prefix that is still starting up can make the first wine call fail:
  # registration gets three tries.
  local bits try
  for bits in $e2e_builds; do
    use_build "$bits"
    for try in 1 2 3; do
      wine_run 120 "$VESK_REGSVR32" /s "$VESK_DLL" && continue 2
      echo "e2e: regsvr32 failed to register $VESK_DLL (try $try)" >&2
      sleep 2
    done
    exit 1
  done
  use_build 32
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
  e2e_painter_pid=$!
  local waited=0
  while [ ! -f "$ready" ]; do
    if ! kill -0 "$e2e_painter_pid" 2>/dev/null; then
      echo "the painter exited before it was ready"
      e2e_painter_pid=""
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
  [ -n "$e2e_painter_pid" ] || return 0
  : >"$work/run/$1.stop"
  for _ in $(seq 50); do
    kill -0 "$e2e_painter_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$e2e_painter_pid" 2>/dev/null
  wait "$e2e_painter_pid" 2>/dev/null
  e2e_painter_pid=""
}

