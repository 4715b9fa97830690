# CountBlockNum and GetBlockRange on painted screens: the examples, the edges
# of the screen, thresholds, bad rectangles, batch mode, and a full screen of
# blocks (the scene of the end-to-end case blocks_many).
source "$(dirname "$0")/lib.sh"

# blocks A = ONE ARGS...: GetBlockRange prints A and CountBlockNum prints ONE.
blocks() {
  local ranges=$1 count=$2; shift 2
  expect_out "$ranges" --screen "$SCREEN" GetBlockRange "$@"
  expect_out "$count" --screen "$SCREEN" CountBlockNum "$@"
}

scene worked <<EOF
size 10 10
fill FFFFFF
rect 2 1 3 2 FF0000
rect 7 5 1 4 FF0000
EOF
blocks "7,5,1,4|2,1,3,2" 2 0 0 9 9 FF0000 1.0
blocks "7,5,1,4|2,1,3,2" 2 0 0 9 9 "#FF0000" 1
blocks "7,5,1,4|2,1,3,2" 2 0 0 9 9 0xff0000 0.95
blocks "2,1,3,2" 1 0 0 6 9 FF0000 1.0
blocks "-1,-1,-1,-1" 0 0 0 9 9 FF0000 2
# The last column and row of the screen do not match: a rectangle of any size
# past them answers as the screen itself.
blocks "7,5,1,4|2,1,3,2" 2 0 0 9999 9999 FF0000 1.0
blocks "7,5,1,4|2,1,3,2" 2 -9999 -9999 2147483647 2147483647 FF0000 1.0
blocks "-1,-1,-1,-1" 0 10 0 9999 9999 FF0000 1.0
# They match (white is everywhere but the blocks): past the grid limit the
# failure answer, and stderr says why.
expect_out "-1,-1,-1,-1" --screen "$SCREEN" GetBlockRange 0 0 9999 9999 FFFFFF 1.0
expect_out 0 --screen "$SCREEN" CountBlockNum 0 0 9999 9999 FFFFFF 1.0
if ! grep -qF "CountBlockNum: the rectangle 0,0,9999,9999 reaches past the screen where pixels of the screen's edge match the color" "$CLI_TMP/err"; then
  echo "  FAIL: no note on stderr for the failure answer: $(cat "$CLI_TMP/err")"; fails=$((fails + 1))
fi
expect_out 1 --screen "$SCREEN" CountBlockNum 0 0 5000 5000 FFFFFF 1.0
if [ -s "$CLI_TMP/err" ]; then echo "  FAIL: a note for an exact answer: $(cat "$CLI_TMP/err")"; fails=$((fails + 1)); fi
# A screen whose own grid is past 2^25 cells (8192 x 4200): every rectangle
# on it is labelled, under a memory limit of its pixels, their region copy and
# the grid; the note comes only for a rectangle that reaches past the screen.
scene wide <<EOF
size 8192 4200
fill FFFFFF
rect 100 100 50 50 00FF00
rect 8000 4000 20 20 00FF00
EOF
for c in "CountBlockNum|2" "GetBlockRange|8000,4000,20,20|100,100,50,50"; do
  m=${c%%|*} want=${c#*|}
  got=$(LIMIT_KB=800000 run_limited --screen "$SCREEN" "$m" 0 0 8191 4199 00FF00 1.0 2>"$CLI_TMP/err")
  status=$?
  [ "$status" -eq 0 ] && [ "$got" = "$want" ] && [ ! -s "$CLI_TMP/err" ] ||
    { echo "  FAIL: $m on 8192 x 4200: '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")', want '$want'"; fails=$((fails + 1)); }
done
got=$(LIMIT_KB=800000 run_limited --screen "$SCREEN" CountBlockNum 0 0 8191 4300 FFFFFF 1.0 2>"$CLI_TMP/err")
[ "$got" = 0 ] && grep -qF "the rectangle 0,0,8191,4300 reaches past the screen" "$CLI_TMP/err" ||
  { echo "  FAIL: past the bottom of 8192 x 4200: '$got', stderr '$(cat "$CLI_TMP/err")'"; fails=$((fails + 1)); }
SCREEN="$CLI_TMP/worked.png"
blocks "-1,-1,-1,-1" 0 0 0 9 9 FF0000 nan
blocks "0,0,10,10" 1 0 0 9 9 FF0000 -1
blocks "-1,-1,-1,-1" 0 9 0 0 9 FF0000 -1
blocks "-1,-1,-1,-1" 0 0 9 9 0 FF0000 -1
blocks "-1,-1,-1,-1" 0 -2147483648 -2147483648 2147483647 2147483647 FF0000 -1
blocks "-1,-1,-1,-1" 0 -2147483648 0 2147483647 0 FF0000 -1
blocks "-1,-1,-1,-1" 0 -100000 -100000 100000 100000 FF0000 -1
# Short and non-hex color texts read as black; white is not near it.
blocks "-1,-1,-1,-1" 0 0 0 9 9 FF00 1.0
blocks "-1,-1,-1,-1" 0 0 0 9 9 zz 0.5

scene columns <<EOF
size 6 1506
fill FFFFFF
rect 0 0 1 1501 FF0000
rect 2 0 1 1501 FF0000
rect 0 1500 3 1 FF0000
EOF
blocks "0,0,3,1501|0,0,1,1001" 2 0 0 5 1505 FF0000 1.0

scene right_edge <<EOF
size 12 4
fill FFFFFF
rect 11 0 1 2 FF0000
EOF
blocks "11,0,5,2" 1 8 0 15 3 FF0000 1.0
blocks "2147483644,0,4,2" 1 2147483644 0 2147483647 3 FF0000 1.0
# Rows above the screen read its top row.
blocks "11,-3,5,5" 1 8 -3 15 3 FF0000 1.0

scene clipped <<EOF
size 10 10
fill FFFFFF
rect 2 0 1 7 FF0000
rect 6 0 1 7 FF0000
rect 2 6 5 1 FF0000
EOF
blocks "6,0,1,6|2,0,1,6" 2 0 0 9 5 FF0000 1.0
blocks "2,0,5,7" 1 0 0 9 9 FF0000 1.0

scene pixels <<EOF
size 10 10
fill FFFFFF
pixel 3 4 FF0000
pixel 5 4 FF0000
pixel 8 8 FE0000
EOF
blocks "5,4,1,1|3,4,1,1" 2 0 0 9 9 FF0000 1.0
blocks "8,8,1,1|5,4,1,1|3,4,1,1" 3 0 0 9 9 FF0000 0.9

scene all_matching <<EOF
size 40 40
fill 123456
rect 12 22 3 3 000000
rect 15 25 2 2 FF0000
EOF
blocks "10,20,10,10" 1 10 20 19 29 FF0000 -1

# Batch: both methods, one line each, in order.
got=$(printf 'CountBlockNum\t0\t0\t9\t9\tFF0000\t1.0\nGetBlockRange\t0\t0\t9\t9\tFF0000\t1.0\nGetBlockRange\t9\t0\t0\t9\tFF0000\t1.0\n' |
      "$VESK_COLOR" --screen "$CLI_TMP/worked.png" --batch)
want=$'2\n7,5,1,4|2,1,3,2\n-1,-1,-1,-1'
if [ "$got" != "$want" ]; then echo "  FAIL: batch gave:"; echo "$got"; fails=$((fails + 1)); fi

# A full screen of 1169 blocks: 3 x 3 dots every 40 pixels around one large
# area, emitted from the last first pixel in scan order to the first.
"$SCENE2PNG" "$(dirname "$0")/../e2e/cases/blocks_many.scene" "$CLI_TMP/many.png" ||
  { echo "  FAIL: scene blocks_many"; fails=$((fails + 1)); }
SCREEN="$CLI_TMP/many.png"
entries=()
for ((j = 26; j >= 0; j--)); do
  for ((i = 47; i >= 0; i--)); do
    if ((i >= 2 && i <= 17 && j >= 3 && j <= 10)); then continue; fi
    entries+=("$((40 * i + 5)),$((40 * j + 5)),3,3")
  done
  # The large area's first pixel (80, 120) comes after the dots of row 2.
  if [ $j -eq 3 ]; then entries+=("80,120,600,300"); fi
done
many=$(IFS='|'; echo "${entries[*]}")
blocks "$many" 1169 0 0 1919 1079 FF0000 1.0
# At 0.9 the 130 rectangles of FE0000 outside the large area count too.
expect_out 1299 --screen "$SCREEN" CountBlockNum 0 0 1919 1079 FF0000 0.9

finish
