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
#   NAME.timeout  the case's time limit in seconds (default 120, or
#                 VESK_E2E_TIMEOUT)
#   NAME.depth    bits a pixel of the display for the case (8, 16; default
#                 24): such cases run last, on a display started for them
# Before each case the language file beside the DLL is removed. The case sees
# VESK_DLL and VESK_LANG_FILE (Windows paths) in its environment.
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

CASE_TIMEOUT=${VESK_E2E_TIMEOUT:-120}
source "$top/tests/e2e/lib.sh"
e2e_start "$win" "$native"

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

# The DLL needs nothing beside it but Windows: it imports system DLLs only,
# and it exports the three entry points and nothing else.
if wanted dll-image; then
  log=$work/run/dll-image.log
  status=0
  objdump=$(command -v i686-w64-mingw32-objdump || true)
  if [ -z "$objdump" ]; then
    echo "i686-w64-mingw32-objdump is missing" >"$log"
    status=1
  else
    "$objdump" -p "$work/VeskPlugin.dll" >"$log.dump" 2>&1
    imports=$(sed -n 's/^\tDLL Name: //p' "$log.dump" | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
    exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' "$log.dump" | sort -u | tr '\n' ' ')
    {
      echo "imports: $imports"
      echo "exports: $exports"
    } >"$log"
    for dll in $imports; do
      case $dll in
        advapi32.dll|gdi32.dll|kernel32.dll|msvcrt.dll|ole32.dll|oleaut32.dll|user32.dll) ;;
        *) echo "FAIL imports $dll, which Windows does not provide" >>"$log"; status=1 ;;
      esac
    done
    if [ "$exports" != "DllCanUnloadNow DllGetClassObject DllRegisterServer " ]; then
      echo "FAIL exports are not exactly DllCanUnloadNow, DllGetClassObject, DllRegisterServer" >>"$log"
      status=1
    fi
  fi
  report dll-image "$status" "$log"
fi

# The automation client: HRESULTs, VARIANT types and the entry points.
if wanted client; then
  log=$work/run/client.log
  wine_run 300 "$work/vesk_e2e_client.exe" "$VESK_DLL" >"$log" 2>&1 </dev/null
  status=$?
  report client "$status" "$log"
fi
# The same client with hostile arguments at every position, one process a
# method, so that a crash in one leaves the others tested.
methods=$(wine_run 60 "$work/vesk_e2e_client.exe" --list-methods 2>/dev/null | tr -d '\r')
if [ -z "$methods" ]; then
  echo "FAIL client-bad-input: the client lists no methods"
  failed=$((failed + 1))
fi
for method in $methods; do
  wanted client-bad-input || wanted "client-bad-input:$method" || continue
  log=$work/run/client-bad-input-$method.log
  : >"$log"
  status=0
  start_painter client "$top/tests/e2e/client.scene" >>"$log" 2>&1 || status=1
  if [ $status -eq 0 ]; then
    wine_run 600 "$work/vesk_e2e_client.exe" --bad-input --method "$method" "$VESK_DLL" >>"$log" 2>&1 </dev/null
    status=$?
    [ $status -eq 124 ] && echo "timed out after 600 s; the last call above did not return" >>"$log"
  fi
  stop_painter client
  report "client-bad-input:$method" "$status" "$log"
done

# The soak: every screen method 10,000 times in one process, GDI objects,
# private memory and DllCanUnloadNow checked (tests/e2e/soak/soak.cpp).
if wanted soak; then
  log=$work/run/soak.log
  cp "$win/tests/e2e/soak/vesk_soak.exe" "$work/vesk_soak.exe"
  start_painter soak "$top/tests/e2e/client.scene" >"$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    wine_run 2400 "$work/vesk_soak.exe" "$VESK_DLL" >>"$log" 2>&1 </dev/null
    status=$?
  fi
  stop_painter soak
  grep -E '^(GDI objects|private memory|working set|calls|growth|DllCanUnloadNow)' "$log" | sed 's/^/    /'
  report soak "$status" "$log"
fi

run_case() {  # script
  local script=$1 file name log status limit
  file=$(basename "$script")
  name=${file%.*}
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
    # The output goes to the file, not through a pipe: a process that the
    # case starts (the wineserver, a debugger) may hold a pipe open for ever.
    limit=$CASE_TIMEOUT
    if [ -f "$top/tests/e2e/cases/$name.timeout" ]; then
      read -r limit <"$top/tests/e2e/cases/$name.timeout" || true
      [[ $limit =~ ^[0-9]+$ ]] || limit=$CASE_TIMEOUT
    fi
    WINEDEBUG=${VESK_E2E_WINEDEBUG:--all,fixme+wscript,warn+jscript} \
      wine_run "$limit" 'C:\windows\syswow64\cscript.exe' //nologo "$(winpath "$script")" \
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
  stop_painter "$name"
  report "$file" "$status" "$log"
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
  [ "$(depth_of "$script")" = 24 ] && run_case "$script"
done
for depth in 8 16; do
  started=0
  for script in "${cases[@]}"; do
    [ "$(depth_of "$script")" = $depth ] || continue
    if [ $started -eq 0 ]; then
      e2e_stop
      VESK_E2E_DEPTH=$depth e2e_start "$win" "$native"
      started=1
    fi
    run_case "$script"
  done
done

echo "e2e: $passed passed, $failed failed"
[ $failed -eq 0 ]
