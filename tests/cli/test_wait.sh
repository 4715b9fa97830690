# --wait SECONDS [--every MS]: a search made again until it finds or the time
# is up, on a screen file that another program replaces meanwhile.
source "$(dirname "$0")/lib.sh"

scene before <<'SCENE'
size 64 48
fill 102030
rect 10 10 4 4 00FF00
SCENE
BEFORE=$SCREEN
scene after <<'SCENE'
size 64 48
fill 102030
rect 10 10 4 4 00FF00
rect 40 30 3 2 0000FF
SCENE
AFTER=$SCREEN
W=$CLI_TMP/wait_screen.png

# Found at the first call: its answer, exit 0.
expect_out "10|10" --screen "$BEFORE" --wait 5 FindColor 0 0 63 47 00FF00 0 1.0
expect_out "1" --screen "$BEFORE" --wait 5 --every 10 CountBlockNum 0 0 63 47 00FF00 1.0
# The time runs out: the last answer, which is the not-found one, exit 1.
for call in "FindColor 0 0 63 47 0000FF 0 1.0 => -1|-1" \
            "FindMultiColor 0 0 63 47 00FF00 30|20|0000FF 1.0 => -1|-1" \
            "GetBlockRange 0 0 63 47 0000FF 1.0 => -1,-1,-1,-1" \
            "CountBlockNum 0 0 63 47 0000FF 1.0 => 0"; do
  read -ra args <<<"${call% => *}"
  want=${call#* => }
  for wait in 0 0.2; do
    got=$("$VESK_COLOR" --screen "$BEFORE" --wait "$wait" --every 50 "${args[@]}" 2>"$CLI_TMP/err"); status=$?
    if [ "$status" -ne 1 ] || [ "$got" != "$want" ] || [ -s "$CLI_TMP/err" ]; then
      echo "  FAIL: --wait $wait ${call% => *}: exit $status, '$got', stderr '$(cat "$CLI_TMP/err")'; want exit 1, '$want'"
      fails=$((fails + 1))
    fi
  done
done

# A call whose argument reads otherwise is warned of once, however often it
# is made again; with --strict it is the error, and nothing is waited for.
got=$("$VESK_COLOR" --screen "$BEFORE" --wait 0.3 --every 20 FindColor 0 0 63 47 '#FF0000' 0 1.0 2>"$CLI_TMP/err"); status=$?
if [ "$status" -ne 1 ] || [ "$got" != "-1|-1" ] || [ "$(grep -c 'warning: FindColor: ptszColor' "$CLI_TMP/err")" -ne 1 ] ||
   [ "$(wc -l <"$CLI_TMP/err")" -ne 1 ]; then
  echo "  FAIL: --wait with a warning: exit $status, '$got', stderr '$(cat "$CLI_TMP/err")'"
  fails=$((fails + 1))
fi
expect_fail 2 "vesk-color: FindColor: ptszColor '#FF0000' reads as FF0000 (BBGGRR)" \
  --strict --screen "$BEFORE" --wait 5 FindColor 0 0 63 47 '#FF0000' 0 1.0

# The screen file replaced while the calls go on: read again, and found.
cp "$BEFORE" "$W"
"$VESK_COLOR" --screen "$W" --wait 120 --every 20 FindColor 0 0 63 47 0000FF 0 1.0 \
  >"$CLI_TMP/wait.out" 2>"$CLI_TMP/wait.err" &
waiter=$!
sleep 0.5
kill -0 "$waiter" 2>/dev/null || { echo "  FAIL: --wait ended before the file changed: '$(cat "$CLI_TMP/wait.out")'"; fails=$((fails + 1)); }
cp "$AFTER" "$W.new" && mv "$W.new" "$W"
wait "$waiter"; status=$?
if [ "$status" -ne 0 ] || [ "$(cat "$CLI_TMP/wait.out")" != "40|30" ]; then
  echo "  FAIL: --wait on a replaced file: exit $status, '$(cat "$CLI_TMP/wait.out")' ($(cat "$CLI_TMP/wait.err")), want 40|30"
  fails=$((fails + 1))
fi
# Rewritten in place (the same file, new bytes): read again too.
cp "$BEFORE" "$W"
"$VESK_COLOR" --screen "$W" --wait 120 --every 20 FindColor 0 0 63 47 0000FF 0 1.0 \
  >"$CLI_TMP/wait.out" 2>"$CLI_TMP/wait.err" &
waiter=$!
sleep 0.5
cat "$AFTER" >"$W"
wait "$waiter"; status=$?
[ "$status" -eq 0 ] && [ "$(cat "$CLI_TMP/wait.out")" = "40|30" ] ||
  { echo "  FAIL: --wait on a file rewritten in place: exit $status, '$(cat "$CLI_TMP/wait.out")'"; fails=$((fails + 1)); }
# A file that changes into one that cannot be read: one note, the calls go
# on with the picture read before, and the time runs out.
cp "$BEFORE" "$W"
"$VESK_COLOR" --screen "$W" --wait 120 --every 20 FindColor 0 0 63 47 0000FF 0 1.0 \
  >"$CLI_TMP/wait.out" 2>"$CLI_TMP/wait.err" &
waiter=$!
sleep 0.5
printf 'not a picture' >"$W.new" && mv "$W.new" "$W"
sleep 0.5
cp "$AFTER" "$W.new" && mv "$W.new" "$W"
wait "$waiter"; status=$?
[ "$status" -eq 0 ] && [ "$(cat "$CLI_TMP/wait.out")" = "40|30" ] &&
  [ "$(grep -c 'the screen file changed and cannot be read' "$CLI_TMP/wait.err")" = 1 ] ||
  { echo "  FAIL: --wait through an unreadable file: exit $status, '$(cat "$CLI_TMP/wait.out")', stderr '$(cat "$CLI_TMP/wait.err")'"; fails=$((fails + 1)); }

# --explain and --mark speak of the last call.
got=$("$VESK_COLOR" --screen "$BEFORE" --wait 0.1 --every 20 --explain --mark "$CLI_TMP/wait_mark.png" \
      FindColor 0 0 63 47 0000FF 0 1.0 2>"$CLI_TMP/err"); status=$?
[ "$status" -eq 1 ] && [ "$got" = "-1|-1" ] && grep -q "^FindColor looked for" "$CLI_TMP/err" &&
  [ -s "$CLI_TMP/wait_mark.png" ] ||
  { echo "  FAIL: --wait with --explain and --mark: exit $status, '$got', stderr '$(cat "$CLI_TMP/err")'"; fails=$((fails + 1)); }

# What --wait cannot do, and bad values: exit 2 before any call.
S=(--screen "$BEFORE")
expect_fail 2 "--every is the pause of --wait; give --wait SECONDS with it" "${S[@]}" --every 10 FindColor 0 0 1 1 FF 0 1.0
expect_fail 2 "--wait repeats one call; it does not go with --batch" "${S[@]}" --wait 1 --batch
expect_fail 2 "--wait repeats a search until it finds; 'pick' is a command" "${S[@]}" --wait 1 pick 1 1
expect_fail 2 "--wait repeats a search until it finds; GetRGB is no search (FindMultiColor, FindMultiColorEx, FindShape, FindColor, FindColorBlock, CountBlockNum, GetBlockRange, FindImage, FindImageAll are)" \
  --wait 1 GetRGB 1 2 3
expect_fail 2 "--wait repeats a search until it finds; IsDisplayDead is no search" "${S[@]}" --wait 1 IsDisplayDead 0 0 1 1 10
for bad in x -1 1e3 . 12345678 1.2.3; do
  expect_fail 2 "--wait takes seconds (at most 9999999, three decimals): '$bad'" "${S[@]}" --wait "$bad" FindColor 0 0 1 1 FF 0 1.0
done
for bad in 0 x -5 1.5 3600001; do
  expect_fail 2 "--every takes whole milliseconds from 1 to 3600000: '$bad'" "${S[@]}" --wait 1 --every "$bad" FindColor 0 0 1 1 FF 0 1.0
done
expect_fail 2 "option --wait is given twice; give it once" "${S[@]}" --wait 1 --wait 2 FindColor 0 0 1 1 FF 0 1.0
# The call's own errors end the wait at once.
expect_fail 2 "FindColor: wrong number of arguments: 6 given, 7 expected" "${S[@]}" --wait 60 FindColor 0 0 1 1 FF 0
expect_fail 2 "needs a screen" --wait 60 FindColor 0 0 1 1 FF 0 1.0
[ "$fails" -eq 0 ]
