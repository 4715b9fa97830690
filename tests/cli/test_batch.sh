# --batch survives any line: lines far past the length limit, with more
# fields than a call has, unknown names of any length, NUL bytes, open
# quotes. Each answers its one error line, the next line answers, and the
# whole run stays under a memory limit of 200 MB of address space and the
# harness's timeout (a guard against a hang, not a measure).
source "$(dirname "$0")/lib.sh"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
limit=1048576  # the longest line a batch takes, in bytes

# Runs the batch of stdin under the limits; its output in $CLI_TMP/batch.out.
batch() {
  LIMIT_KB=200000 run_limited --batch "$@" >"$CLI_TMP/batch.out" 2>"$CLI_TMP/batch.err"
}
# N bytes of the character C.
bytes() { head -c "$1" /dev/zero | tr '\0' "$2"; }

{
  # 52 million fields in a 104 MB TAB line, then one call.
  yes a | head -n 52000000 | tr '\n' '\t'; printf '\n'
  printf 'GetRGB 1 2 3\n'
  # A 100 MB unknown name, a 10 MB one, and one just within the limit,
  # whose message shows its start and says its length.
  bytes 100000000 A; printf '\n'
  bytes 10000000 B; printf '\n'
  bytes $((limit - 2)) C; printf ' 1\n'
  # The longest line there may be, and one byte more.
  printf '#'; bytes $((limit - 1)) x; printf '\n'
  printf '#'; bytes "$limit" x; printf '\n'
  # Fields: 100,000 in a line of spaces, 11 at TABs.
  printf 'GetRGB'; yes ' 1' | head -n 100000 | tr -d '\n'; printf '\n'
  printf 'GetRGB\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\n'
  # NUL bytes, in a call and in a comment.
  printf 'GetRGB\t1\t2\t3\0junk\n#comment\0hidden\n'
  # Quotes that never close, a backslash that ends the line.
  printf "GetRGB '1 2 3\nGetRGB \"1 2 3\nGetRGB 1 2 3\\\\\n"
  printf 'GetRGB 3 2 1\n'
} | batch
status=$?
C60=$(bytes 64 C)
want="error: the line is 104000000 bytes long; a line may hold $limit bytes at most
030201
error: the line is 100000000 bytes long; a line may hold $limit bytes at most
error: the line is 10000000 bytes long; a line may hold $limit bytes at most
error: unknown method '$C60'... ($((limit - 2)) bytes); vesk-color --help lists the methods
#$(bytes $((limit - 1)) x)
error: the line is $((limit + 1)) bytes long; a line may hold $limit bytes at most
error: the line has 100001 fields; a call has 10 at most (a method name and 9 arguments)
error: the line has 11 fields; a call has 10 at most (a method name and 9 arguments)
error: the line holds a NUL byte (byte 13 of the line), which no argument can hold
error: the line holds a NUL byte (byte 9 of the line), which no argument can hold
error: the single quote at byte 8 is never closed
error: the double quote at byte 8 is never closed
error: the line ends in a backslash, which escapes nothing
010203"
[ "$status" -eq 1 ] || fail "hostile lines: exit $status, stderr $(head -c 300 "$CLI_TMP/batch.err")"
if [ "$(cat "$CLI_TMP/batch.out")" != "$want" ]; then
  fail "hostile lines answered:"
  diff <(echo "$want") "$CLI_TMP/batch.out" | cut -c1-160 | head -20
fi

# Each line is answered as soon as it has come, before the next one is
# written (a script that talks to the batch through a pipe waits on each
# answer); the read's time limit only guards against a hang.
coproc talk { exec "$VESK_COLOR" --batch 2>/dev/null; }
# Kept now: bash unsets talk_PID once it has reaped the process, which may
# be before the wait below.
talk_pid=$talk_PID
printf 'GetRGB 1 2 3\n' >&"${talk[1]}"
first=""; read -t 30 -r first <&"${talk[0]}"
printf 'GetRGB 3 2 1\n' >&"${talk[1]}"
second=""; read -t 30 -r second <&"${talk[0]}"
exec {talk[1]}>&-
wait "$talk_pid"; status=$?
[ "$first" = 030201 ] && [ "$second" = 010203 ] && [ "$status" -eq 0 ] \
  || fail "a batch on a pipe answered '$first', then '$second' (exit $status)"

# A byte-order mark at the start of the input is skipped; at the start of a
# later line it is part of that line.
printf '\xEF\xBB\xBFGetRGB 1 2 3\n\xEF\xBB\xBFGetRGB 1 2 3\n' | batch
[ "$(head -1 "$CLI_TMP/batch.out")" = "030201" ] || fail "byte-order mark: $(cat "$CLI_TMP/batch.out")"
[ "$(tail -1 "$CLI_TMP/batch.out")" = "error: unknown method '"$'\xEF\xBB\xBF'"GetRGB'; vesk-color --help lists the methods" ] \
  || fail "a mark inside the input: $(tail -1 "$CLI_TMP/batch.out")"

# The shell's quoting, as this guide and a shell write it; a TAB line keeps
# its quotes, and a blank in its method name is said to be one.
scene quoting <<'SCENE'
size 20 10
fill 000000
rect 4 3 2 2 D9904A
pixel 9 7 FFFFFF
SCENE
cat >"$CLI_TMP/calls" <<'CALLS'
FindMultiColor 0 0 19 9 D9904A '5|4|FFFFFF' 1.0
CountColor 0 0 19 9 "D9904A" 1.0
CountColor 0 0 19 9 "D9904A" 1.0	
FindMultiColor	0	0	19	9	D9904A	'5|4|FFFFFF'	1.0
Count\Color 0 0 19 9 D9904A 1\.0
Get_Plugin_Interpret_Template "" 
GetRGB 1	2	3
CALLS
batch --screen "$SCREEN" <"$CLI_TMP/calls"
want=$'4|3\n4\nerror: unknown method \'CountColor 0 0 19 9 "D9904A" 1.0\'; the line holds a TAB, so its fields are split at TABs only; vesk-color --help lists the methods\n-1|-1\n4\n\nerror: unknown method \'GetRGB 1\' (did you mean GetRGB?); the line holds a TAB, so its fields are split at TABs only; vesk-color --help lists the methods'
[ "$(cat "$CLI_TMP/batch.out")" = "$want" ] || fail "quoting gave: $(cat "$CLI_TMP/batch.out")"
# The TAB line's quoted offset string reads as the group that is no number.
grep -q "line 4: warning: FindMultiColor: cmpColor ''5|4|FFFFFF''" "$CLI_TMP/batch.err" \
  || fail "TAB line with quotes: $(cat "$CLI_TMP/batch.err")"

finish
