#!/usr/bin/env bash
# End-to-end tests of VeskPlugin.dll (and of VeskPlugin64.dll, its 64-bit
# twin) under Xvfb and wine.
#
#   tests/e2e/run.sh BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64] [NAME ...]
#
# Registers the DLL in the private wine prefix (with --win64 both DLLs, side
# by side) on an Xvfb display of its own (the first free number from
# VESK_DISPLAY_BASE, tests/xvfb.sh), checks the built files, runs the C++ automation client, its
# hostile calls and the soak, then every case tests/e2e/cases/NAME.js and
# NAME.vbs (or only the steps and cases named). Everything runs once for each
# build, the 32-bit one through the 32-bit programs (cscript from syswow64),
# the 64-bit one through 64-bit programs (cscript from system32, started by
# the 64-bit loader); where both ran, their outputs are compared line by line
# ("[32=64]"). A case passes when cscript exits with 0. VESK_E2E_BITS ("32",
# "64") runs one build only; VESK_SOAK64_CALLS sets the 64-bit soak's calls a
# method (default 2000; the 32-bit soak makes 10,000).
#
# Case files beside a script:
#   NAME.scene    a scene for scene2png; the rig shows it full-size at (0,0)
#                 in a topmost window before the case starts
#   NAME.PICTURE.scene
#                 a picture the case reads as a file: the rig draws it to
#                 C:\vesk\run\NAME.PICTURE.png before the case starts
#   NAME.painter  one line of extra painter arguments, for example
#                 --change-after 300 X Y W H BBGGRR  (300 ms after the case is
#                 started, the rectangle turns that color)
#   NAME.calls    calls in the form of vesk-color --batch; the rig writes what
#                 the native vesk-color answers to them on the scene's picture
#                 to C:\vesk\run\NAME.expected before the case runs
#   NAME.timeout  the case's time limit in seconds (default 120, or
#                 VESK_E2E_TIMEOUT)
#   NAME.depth    bits a pixel of the display for the case (8, 16; default
#                 24): such cases run last, on a display started for them
#   NAME.locale   the locale the case's script host runs under (default
#                 zh_CN.UTF-8, whose ANSI code page is 936), for example
#                 en_US.UTF-8 for code page 1252
# Before each case the language files beside the DLLs are removed. The case
# sees the variables of `use_build` (tests/e2e/lib.sh): VESK_BITS, VESK_DLL,
# VESK_LANG_FILE, VESK_CSCRIPT, VESK_REGSVR32, VESK_METHODS (the method
# table's list), and VESK_OTHER_* for the other build when both are
# registered; VESK_NATIVE_COLOR and VESK_NATIVE_WORK are the native
# vesk-color and C:\vesk as Linux paths (a case can start a Linux program
# with WScript.Shell's Run).
#
# What wine 8's cscript does differently, for whoever writes a case:
# - an unhandled error ends the script with status 0; the rig spots the
#   host's error notice and fails the case (VBScript gives no message; JScript
#   prints the exception and its stack in the log);
# - WScript.Sleep is a stub that raises an error: poll on Timer instead;
# - WScript.Echo of text beyond ASCII overruns a buffer when the output is a
#   file (as here) and may crash the script: echo such text as numbers or
#   write it with Scripting.FileSystemObject;
# - a crash ends the case at once (no debugger) with a non-zero status.
# A line that a case prints starting with "note:" (a timing, say) is left out
# of the comparison of the two builds, and so are wine's own messages.
set -uo pipefail

usage() {
  echo "usage: $0 BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64] [NAME ...]" >&2
  exit 2
}
[ $# -lt 2 ] && usage
top=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
shift 2
win64=""
if [ "${1:-}" = --win64 ]; then
  [ $# -lt 2 ] && usage
  win64=$(cd "$2" && pwd)
  shift 2
fi
only=("$@")

CASE_TIMEOUT=${VESK_E2E_TIMEOUT:-120}
SOAK_CALLS_32=10000
SOAK_CALLS_64=${VESK_SOAK64_CALLS:-2000}
source "$top/tests/e2e/lib.sh"
e2e_start "$win" "$native" ${win64:+"$win64"}
bits_run=${VESK_E2E_BITS:-$e2e_builds}

passed=0
failed=0
failures=()

report() {  # name status log [started-at]
  local took=""
  [ -n "${4:-}" ] && took=" ($((SECONDS - $4)) s)"
  if [ "$2" -eq 0 ]; then
    passed=$((passed + 1))
    echo "PASS $1$took"
  else
    failed=$((failed + 1))
    failures+=("$1")
    echo "FAIL $1 (status $2)$took"
    # The failed checks, then the end of the log (where a crash or a hang
    # shows); the whole log stays in $3.
    { grep -a '^FAIL' "$3" | head -n 100; echo "..."; tail -n 15 "$3"; } | sed 's/^/    | /'
    echo "    (log: $3)"
  fi
}

wanted() {
  [ ${#only[@]} -eq 0 ] && return 0
  local w
  for w in "${only[@]}"; do [ "$w" = "$1" ] && return 0; done
  return 1
}

# What a run printed, for the comparison of the two builds: without wine's
# own messages and the lines that say how long something took or how much
# memory it used.
comparable() {  # log
  tr -d '\r' <"$1" | grep -v -E -e '^[0-9a-f]{4}:(fixme|err|warn|trace):' \
    -e '^(note:|wine: )' -e ': address space [-+][0-9]+ KiB over [0-9]+ calls$'
}

# Both builds ran NAME with the logs NAME.32.log and NAME.64.log beside
# each other: the same lines, in the same order.
compare_builds() {  # name log-prefix
  local log=$2.compare.log status=0
  [ -f "$2.32.log" ] && [ -f "$2.64.log" ] || return 0
  if ! diff <(comparable "$2.32.log") <(comparable "$2.64.log") >"$log"; then
    sed -i '1i FAIL the 32-bit (<) and the 64-bit (>) build printed different lines' "$log"
    status=1
  fi
  report "[32=64] $1" "$status" "$log"
}

# The DLL needs nothing beside it but Windows: it is built for its machine
# (the PE header's machine field), imports system DLLs only, exports the
# three entry points and nothing else, and carries its type library as
# resource TYPELIB 1 in language 2052 (0x804).
check_dll_image() {  # bits log
  local file=$work/$(dll_name "$1").dll objdump machine expected dump=$2.dump status=0
  if [ "$1" = 64 ]; then
    objdump=x86_64-w64-mingw32-objdump expected=8664
  else
    objdump=i686-w64-mingw32-objdump expected=014c
  fi
  if ! command -v "$objdump" >/dev/null; then
    echo "FAIL $objdump is missing" >"$2"
    return 1
  fi
  "$objdump" -p "$file" >"$dump" 2>&1
  # e_lfanew at 0x3C points at "PE\0\0", the machine field follows it.
  local pe
  pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
  machine=$(od -An -tx1 -j"$pe" -N6 "$file" | tr -d ' \n')
  local imports exports resources
  imports=$(sed -n 's/^\tDLL Name: //p' "$dump" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
  exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' "$dump" | sort -u | tr '\n' ' ')
  resources=$(sed -n '/Resource Directory section/,/String table/s/.*Entry: \(name: \[[^]]*\]: \|ID: \)\([^,]*\),.*/\2/p' "$dump" | tr '\n' ' ')
  {
    echo "machine: ${machine:10:2}${machine:8:2} (signature ${machine:0:8})"
    echo "imports: $imports"
    echo "exports: $exports"
    echo "resources: $resources"
  } >"$2"
  if [ "$machine" != "50450000${expected:2:2}${expected:0:2}" ]; then
    echo "FAIL the PE header does not name machine 0x$expected" >>"$2"
    status=1
  fi
  for dll in $imports; do
    case $dll in
      advapi32.dll|gdi32.dll|kernel32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|user32.dll) ;;
      *) echo "FAIL imports $dll, which Windows does not provide" >>"$2"; status=1 ;;
    esac
  done
  if [ "$exports" != "DllCanUnloadNow DllGetClassObject DllRegisterServer " ]; then
    echo "FAIL exports are not exactly DllCanUnloadNow, DllGetClassObject, DllRegisterServer" >>"$2"
    status=1
  fi
  if [ "$resources" != "TYPELIB 0x000001 0x000804 " ]; then
    echo "FAIL the resources are not exactly TYPELIB 1 in language 2052" >>"$2"
    status=1
  fi
  return $status
}

for bits in $bits_run; do
  wanted dll-image || continue
  log=$work/run/dll-image.$bits.log
  check_dll_image "$bits" "$log"
  report "[$bits] dll-image" $? "$log"
done

# The host programs the cases run under are of the build's bitness: a
# process tells it by PROCESSOR_ARCHITECTURE (x86 for a 32-bit one, also on
# 64-bit Windows; AMD64 for a 64-bit one).
for bits in $bits_run; do
  wanted host || continue
  use_build "$bits"
  log=$work/run/host.$bits.log
  probe=$work/run/host.vbs
  printf '%s\r\n' 'WScript.Echo CreateObject("WScript.Shell").Environment("Process")("PROCESSOR_ARCHITECTURE")' >"$probe"
  wine_run 60 "$VESK_CSCRIPT" //nologo "$(winpath "$probe")" >"$log" 2>&1 </dev/null
  status=$?
  expected=x86
  [ "$bits" = 64 ] && expected=AMD64
  if [ "$(tr -d '\r' <"$log" | tail -n 1)" != "$expected" ]; then
    echo "FAIL $VESK_CSCRIPT runs as $(tr -d '\r' <"$log" | tail -n 1), expected $expected" >>"$log"
    status=1
  fi
  report "[$bits] host $VESK_CSCRIPT" "$status" "$log"
done

# A program of the selected build under a time limit, its output appended to
# the log, and the report.
run_program() {  # name log limit program [argument ...]
  local name=$1 log=$2 limit=$3 started=$SECONDS status
  shift 3
  wine_run "$limit" "$@" >>"$log" 2>&1 </dev/null
  status=$?
  [ $status -eq 124 ] && echo "timed out after $limit s; the last call above did not return" >>"$log"
  report "$name" "$status" "$log" "$started"
}

# The automation client: HRESULTs, VARIANT types and the entry points.
for bits in $bits_run; do
  wanted client || continue
  use_build "$bits"
  : >"$work/run/client.$bits.log"
  run_program "[$bits] client" "$work/run/client.$bits.log" 300 "$client" "$VESK_DLL"
done
wanted client && compare_builds client "$work/run/client"

# The same client with hostile arguments at every position, one process a
# method and a build, so that a crash in one leaves the others tested.
use_build 32
methods=$(wine_run 60 "$client" --list-methods 2>/dev/null | tr -d '\r')
if [ -z "$methods" ]; then
  echo "FAIL client-bad-input: the client lists no methods"
  failed=$((failed + 1))
fi
for method in $methods; do
  wanted client-bad-input || wanted "client-bad-input:$method" || continue
  name=client-bad-input-$method
  painted=0
  start_painter client "$top/tests/e2e/client.scene" >"$work/run/$name.painter.log" 2>&1 || painted=1
  for bits in $bits_run; do
    use_build "$bits"
    log=$work/run/$name.$bits.log
    cp "$work/run/$name.painter.log" "$log"
    if [ $painted -ne 0 ]; then
      report "[$bits] client-bad-input:$method" 1 "$log"
    else
      run_program "[$bits] client-bad-input:$method" "$log" 600 "$client" --bad-input --method "$method" "$VESK_DLL"
    fi
  done
  stop_painter client
  compare_builds "client-bad-input:$method" "$work/run/$name"
done

# One object called from eight threads at once, on the client's scene: each
# answer must be the one the call gives alone.
for bits in $bits_run; do
  wanted client-threads || continue
  use_build "$bits"
  log=$work/run/client-threads.$bits.log
  if start_painter client "$top/tests/e2e/client.scene" >"$log" 2>&1; then
    run_program "[$bits] client-threads" "$log" 300 "$client" --threads "$VESK_DLL"
  else
    report "[$bits] client-threads" 1 "$log"
  fi
  stop_painter client
done

# An object across changes of resolution, on a virtual desktop of wine (the
# only screen here whose resolution a program can change): after each change
# it answers as a new object does.
for bits in $bits_run; do
  wanted client-display-change || continue
  use_build "$bits"
  log=$work/run/client-display-change.$bits.log
  started=$SECONDS
  wine_run 300 explorer /desktop=vesk-change,1920x1080 "$VESK_CLIENT" --display-change "$VESK_DLL" \
    >"$log" 2>&1 </dev/null
  status=$?
  # The desktop's explorer answers for the client: its summary line tells.
  tr -d '\r' <"$log" | grep -q '^display change: 0 failure(s)$' || status=1
  report "[$bits] client-display-change" "$status" "$log" "$started"
done

# The soak: every screen method many times in one process, GDI objects,
# private memory and DllCanUnloadNow checked (tests/e2e/soak/soak.cpp).
for bits in $bits_run; do
  wanted soak || continue
  use_build "$bits"
  log=$work/run/soak.$bits.log
  started=$SECONDS
  if [ ! -f "$soak" ]; then
    echo "FAIL $soak was not built" >"$log"
    report "[$bits] soak" 1 "$log"
    continue
  fi
  calls=$SOAK_CALLS_32
  [ "$bits" = 64 ] && calls=$SOAK_CALLS_64
  start_painter soak "$top/tests/e2e/client.scene" >"$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    wine_run 2400 "$soak" --calls "$calls" "$VESK_DLL" >>"$log" 2>&1 </dev/null
    status=$?
  fi
  stop_painter soak
  grep -E '^(GDI objects|private memory|working set|calls|growth|DllCanUnloadNow)' "$log" | sed 's/^/    /'
  report "[$bits] soak" "$status" "$log" "$started"
done

# Draws the pictures a case reads as files, shows its scene, when it has
# one, and writes what the native vesk-color answers to its calls on the
# scene's picture; false when the case cannot run.
show_scene() {  # name log
  local name=$1 log=$2 picture
  for picture in "$top/tests/e2e/cases/$name".*.scene; do
    [ -f "$picture" ] || continue
    "$scene2png" "$picture" "$work/run/$(basename "${picture%.scene}").png" >>"$log" 2>&1 || return 1
  done
  [ -f "$top/tests/e2e/cases/$name.scene" ] || return 0
  start_painter "$name" "$top/tests/e2e/cases/$name.scene" "$top/tests/e2e/cases/$name.painter" >>"$log" 2>&1 ||
    return 1
  [ -f "$top/tests/e2e/cases/$name.calls" ] || return 0
  if [ ! -x "$vesk_color" ]; then
    echo "FAIL $name.calls needs $vesk_color" >>"$log"
    return 1
  fi
  # Its answers, and apart from them what it says on stderr (the warnings).
  local status=0
  "$vesk_color" --screen "$work/run/$name.png" --batch \
    <"$top/tests/e2e/cases/$name.calls" >"$work/run/$name.expected" \
    2>"$work/run/$name.expected.err" || status=$?
  cat "$work/run/$name.expected.err" >>"$log"
  return $status
}

# Runs a case through one build; with a third argument the scene is already
# shown (and that argument is show_scene's status, its log NAME.scene.log).
run_case() {  # script bits [shown-status]
  local script=$1 bits=$2 shown=${3:-} file name log status limit started=$SECONDS
  file=$(basename "$script")
  name=${file%.*}
  log=$work/run/$file.$bits.log
  use_build "$bits"
  : >"$log"
  rm -f "$work"/*.ini
  if [ -n "$shown" ]; then
    cat "$work/run/$name.scene.log" >>"$log"
    status=$shown
  else
    rm -f "$work/run/$name.expected"
    show_scene "$name" "$log"
    status=$?
  fi
  if [ $status -eq 0 ]; then
    [ -n "$e2e_painter_pid" ] && : >"$work/run/$name.go"
    # Wine's cscript ends with status 0 when an unhandled error stops the
    # script; its OnScriptError notice (a wscript "fixme") tells us instead.
    # The output goes to the file, not through a pipe: a process that the
    # case starts (the wineserver, a debugger) may hold a pipe open for ever.
    limit=$CASE_TIMEOUT
    if [ -f "$top/tests/e2e/cases/$name.timeout" ]; then
      read -r limit <"$top/tests/e2e/cases/$name.timeout" || true
      [[ $limit =~ ^[0-9]+$ ]] || limit=$CASE_TIMEOUT
    fi
    local locale=""
    [ -f "$top/tests/e2e/cases/$name.locale" ] && read -r locale <"$top/tests/e2e/cases/$name.locale"
    WINEDEBUG=${VESK_E2E_WINEDEBUG:--all,fixme+wscript,warn+jscript} wine_locale=$locale \
      wine_run "$limit" "$VESK_CSCRIPT" //nologo "$(winpath "$script")" \
      >>"$log" 2>&1 </dev/null
    status=$?
    sed -i '/fixme:wscript:set_host_properties/d' "$log"
    if [ $status -eq 124 ] || [ $status -eq 137 ]; then
      echo "timed out after $limit s" >>"$log"
    elif grep -q -e 'ActiveScriptSite_OnScriptError' -e 'ParseScriptText failed' "$log"; then
      echo "an unhandled script error (compile or run time) stopped the case" >>"$log"
      [ $status -eq 0 ] && status=1
    fi
  fi
  # The build's own vesk-color.exe answers the same calls on the live screen
  # as the native one on the picture.
  if [ -f "$work/run/$name.expected" ] && [ -n "$e2e_painter_pid" ]; then
    local cli_log=$work/run/$name.vesk-color.$bits.log cli_status=0
    if [ ! -f "$vesk_color_exe" ]; then
      echo "FAIL $vesk_color_exe was not built" >"$cli_log"
      cli_status=1
    else
      # The answers line for line, and the warnings that vesk-color says
      # (wine's own lines on stderr aside).
      wine_run 300 "$vesk_color_exe" --batch <"$top/tests/e2e/cases/$name.calls" >"$cli_log.got" 2>"$cli_log.err"
      if ! diff "$work/run/$name.expected" <(tr -d '\r' <"$cli_log.got") >"$cli_log"; then
        sed -i '1i FAIL the Windows vesk-color (>) and the native one on the picture (<) differ' "$cli_log"
        cli_status=1
      elif ! diff <(grep '^vesk-color: ' "$work/run/$name.expected.err") \
                  <(tr -d '\r' <"$cli_log.err" | grep '^vesk-color: ') >"$cli_log"; then
        sed -i '1i FAIL the Windows vesk-color (>) and the native one on the picture (<) say otherwise on stderr' "$cli_log"
        cli_status=1
      fi
    fi
    report "[$bits] vesk-color.exe --batch <$name.calls" "$cli_status" "$cli_log"
  fi
  [ -n "$shown" ] || stop_painter "$name"
  report "[$bits] $file" "$status" "$log" "$started"
}

# A scene that stays as it is (no NAME.painter) is shown once for the runs of
# both builds.
run_case_for_each_build() {  # script
  local bits file name shown
  file=$(basename "$1")
  name=${file%.*}
  if [ "$bits_run" != "${bits_run% *}" ] && [ -f "$top/tests/e2e/cases/$name.scene" ] &&
     [ ! -f "$top/tests/e2e/cases/$name.painter" ]; then
    rm -f "$work/run/$name.expected"
    : >"$work/run/$name.scene.log"
    show_scene "$name" "$work/run/$name.scene.log"
    shown=$?
    for bits in $bits_run; do run_case "$1" "$bits" "$shown"; done
    stop_painter "$name"
  else
    for bits in $bits_run; do run_case "$1" "$bits"; done
  fi
  compare_builds "$file" "$work/run/$file"
}

# A case with a NAME.depth file (one number: 8, 16 or 24) runs on a display
# of that many bits a pixel, after the others, the rig started again for it.
depth_of() {  # script
  local f=${1%.*}.depth d=24
  [ -f "$f" ] && read -r d <"$f"
  [[ $d =~ ^[0-9]+$ ]] || d=24
  printf '%s' "$d"
}

shopt -s nullglob
cases=()
for script in "$top"/tests/e2e/cases/*.vbs "$top"/tests/e2e/cases/*.js; do
  file=$(basename "$script")
  name=${file%.*}
  wanted "$name" || wanted "$file" || continue
  cases+=("$script")
done
for script in "${cases[@]}"; do
  [ "$(depth_of "$script")" = 24 ] && run_case_for_each_build "$script"
done
for depth in 8 16; do
  started=0
  for script in "${cases[@]}"; do
    [ "$(depth_of "$script")" = $depth ] || continue
    if [ $started -eq 0 ]; then
      e2e_stop
      VESK_E2E_DEPTH=$depth e2e_start "$win" "$native" ${win64:+"$win64"}
      started=1
    fi
    run_case_for_each_build "$script"
  done
done

echo "e2e: $passed passed, $failed failed"
[ $failed -eq 0 ]
