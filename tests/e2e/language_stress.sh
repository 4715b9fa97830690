#!/usr/bin/env bash
# The DLL's language file under stress, by hand and at full size (the case
# texts_writers.js runs the same at a small size in the test command):
#
#   tests/e2e/language_stress.sh BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64]
#
# For each build: a script host killed (kill -9) at a random moment of a
# Get_Plugin_Description("") that adds an entry to a file of MB megabytes
# (VESK_STRESS_MB, default 60), ROUNDS times (VESK_STRESS_ROUNDS, default
# 25): each time the file must be the old one or the new one, byte for byte;
# then TRIALS times (VESK_STRESS_TRIALS, default 8) two script hosts, and a
# script host and the native vesk-color, adding 14 entries between them at
# once to a file of LINES entries of another section (VESK_STRESS_LINES,
# default 400000): none may be lost. Prints the counts; exit status 1 when
# anything was lost.
set -uo pipefail
usage() { echo "usage: $0 BUILD_WIN32 BUILD_NATIVE [--win64 BUILD_WIN64]" >&2; exit 2; }
[ $# -ge 2 ] || usage
top=$(cd "$(dirname "$0")/../.." && pwd)
win=$(cd "$1" && pwd)
native=$(cd "$2" && pwd)
win64=""
[ "${3:-}" = --win64 ] && { [ $# -ge 4 ] || usage; win64=$(cd "$4" && pwd); }
mb=${VESK_STRESS_MB:-60} rounds=${VESK_STRESS_ROUNDS:-25}
trials=${VESK_STRESS_TRIALS:-8} lines=${VESK_STRESS_LINES:-400000}
source "$top/tests/e2e/lib.sh"
e2e_start "$win" "$native" ${win64:+"$win64"}
helpers=$(winpath "$top/tests/e2e/cases/helpers")
lost=0

other_section() {  # path lines
  awk -v n="$2" 'BEGIN { printf "[other]\r\n"; for (i = 0; i < n; i++) printf "k%d=value number %d of the other section\r\n", i, i; printf "[language]\r\n" }' >"$1"
}

for bits in $e2e_builds; do
  use_build "$bits"
  ini=$work/$(dll_name "$bits").ini
  # 1. Killed at random moments.
  awk -v mb="$mb" 'BEGIN { printf "[other]\r\n"; line = "k=value of the other section, long enough to make the file large quickly\r\n"; for (n = 0; n < mb * 1048576 / length(line); n++) printf "%s", line; printf "[language]\r\n\"a\"=b\r\n" }' >"$work/run/stress.old"
  cp "$work/run/stress.old" "$ini"
  rm -f "$work/run/stress.calling"*
  wine_run 600 "$VESK_CSCRIPT" //nologo "$helpers\\texts_killed.js" "$(winpath "$work/run/stress.calling")" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 6000); do [ -e "$work/run/stress.calling" ] && break; sleep 0.01; done
  started=$(date +%s%N)
  for _ in $(seq 60000); do [ -e "$work/run/stress.calling.done" ] && break; sleep 0.01; done
  call_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  wait "$pid"
  cp "$ini" "$work/run/stress.new"
  cmp -s "$work/run/stress.old" "$work/run/stress.new" && { echo "[$bits] the call wrote nothing"; exit 1; }
  olds=0 news=0 bad=0 temps=0
  for round in $(seq "$rounds"); do
    cp "$work/run/stress.old" "$ini"
    rm -f "$work/run/stress.calling"*
    "${wine_env[@]}" "$wine_loader" "$VESK_CSCRIPT" //nologo "$helpers\\texts_killed.js" \
      "$(winpath "$work/run/stress.calling")" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 600); do [ -e "$work/run/stress.calling" ] && break; sleep 0.05; done
    sleep "$(awk -v ms="$call_ms" -v r="$RANDOM" 'BEGIN { printf "%.3f", r / 32768 * ms * 1.5 / 1000 }')"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    timeout 30 wineserver -w 2>/dev/null
    if cmp -s "$ini" "$work/run/stress.old"; then olds=$((olds + 1))
    elif cmp -s "$ini" "$work/run/stress.new"; then news=$((news + 1))
    else bad=$((bad + 1)); echo "[$bits] round $round: neither file ($(stat -c %s "$ini") bytes)"
    fi
    [ -e "$work/.$(dll_name "$bits").ini.new" ] && temps=$((temps + 1))
  done
  echo "[$bits] $rounds kills of a script host during a write of a $mb MB file ($call_ms ms a call):" \
       "$olds left the old file, $news the new one, $bad neither; a temporary file left after $temps of them"
  [ $bad -eq 0 ] || lost=1
  # 2. Writers at once.
  for pair in hosts native; do
    lossy=0
    for trial in $(seq "$trials"); do
      other_section "$ini" "$lines"
      rm -f "$work/run/writers."* "$work/run/native."*
      "${wine_env[@]}" "$wine_loader" "$VESK_CSCRIPT" //nologo "$helpers\\texts_writers.js" \
        "$(winpath "$work/run")" >/dev/null 2>&1 &
      first=$!
      if [ $pair = hosts ]; then
        printf '%s\n' 'var fso = new ActiveXObject("Scripting.FileSystemObject"); var p = new ActiveXObject("VeskPlugin.Color");' \
          'var run = WScript.Arguments(0); var until = new Date().getTime() + 60000;' \
          'while (!fso.FileExists(run + "\\writers.go") && new Date().getTime() < until) {}' \
          'var n = ["", "ColorToRGB", "GetRGB", "ColorToHSL", "CountColor", "FindMultiColor", "FindMultiColorEx"];' \
          'for (var i = 0; i < n.length; i++) { p.Get_Plugin_Description(n[i]); if (n[i]) p.Get_Plugin_Interpret_Template(n[i]); }' \
          >"$work/run/stress_first.js"
        "${wine_env[@]}" "$wine_loader" "$VESK_CSCRIPT" //nologo "$(winpath "$work/run/stress_first.js")" \
          "$(winpath "$work/run")" >/dev/null 2>&1 &
        second=$!
      fi
      for _ in $(seq 1200); do [ -e "$work/run/writers.ready" ] && break; sleep 0.05; done
      [ $pair = hosts ] && sleep 2   # the other host is up by then
      : >"$work/run/writers.go"
      if [ $pair = native ]; then
        for n in "" ColorToRGB GetRGB ColorToHSL CountColor FindMultiColor FindMultiColorEx; do
          "$vesk_color" --lang-file "$ini" Get_Plugin_Description "$n" >/dev/null
          [ -n "$n" ] && "$vesk_color" --lang-file "$ini" Get_Plugin_Interpret_Template "$n" >/dev/null
        done
      else
        wait "$second"
      fi
      wait "$first"
      entries=$(grep -ac '^"' "$ini")
      kept=$(grep -ac '^k[0-9]*=value number' "$ini")
      if [ "$entries" -ne 27 ] || [ "$kept" -ne "$lines" ]; then
        lossy=$((lossy + 1))
        echo "[$bits] $pair, trial $trial: $entries of 27 entries, $kept of $lines lines of the other section"
      fi
    done
    what="two script hosts"; [ $pair = native ] && what="a script host and vesk-color"
    echo "[$bits] $what at once on a file of $lines entries: $trials trials, $lossy lost something"
    [ $lossy -eq 0 ] || lost=1
  done
  rm -f "$ini" "$work/run/stress."* "$work/run/stress_first.js"
done
exit $lost
