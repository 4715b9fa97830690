# pattern on screens where noise or a distant mark decides: the pattern it
# prints for a clean screen finds the icon on that screen's JPEG copy (the
# robust call it prints for noisy screens), near-duplicate buttons told apart
# by a mark 15 pixels from the point once the radius widens, and a gradient,
# where a blur changes nothing that the pattern reads.
source "$(dirname "$0")/lib.sh"
images=$(cd "$(dirname "$0")/images" && pwd)
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
# Runs a printed vesk-color line on SCREEN instead of the one it names.
run_on() {  # SCREEN LINE
  local line=${2#vesk-color --screen * }
  eval "\"\$VESK_COLOR\" --screen \"\$1\" $line"
}
# Whether X|Y lies within a pixel of 144|55.
near_icon() { local x=${1%|*} y=${1#*|}; [ "${x#-}" = "$x" ] && (( x >= 143 && x <= 145 && y >= 54 && y <= 56 )); }

# The icon between the two bars of the third icon: every other icon and the
# title bar share its blue, and only the white bars tell them apart.
"$SCENE2PNG" "$images/icons.scene" "$CLI_TMP/icons.png" || fail "icons scene"
"$VESK_COLOR" --screen "$CLI_TMP/icons.png" pattern 144 55 >"$CLI_TMP/icons.out" 2>&1 || fail "pattern 144 55: $(cat "$CLI_TMP/icons.out")"
want="pattern for 144|55 (color D77800) at similarity 0.9: 4 offset points, ruling out 6855 other pixel(s) of that color, within radius 16 (widened from 8)"
[ "$(sed -n 1p "$CLI_TMP/icons.out")" = "$want" ] || fail "icons summary: $(sed -n 1p "$CLI_TMP/icons.out")"
[ "$(run_on "$CLI_TMP/icons.png" "$(sed -n 2p "$CLI_TMP/icons.out")")" = "144|55" ] || fail "the printed call on the clean screen"
# Its last two offset points lie on the bars' edges, which the blur and the
# JPEG-like copy change; the first two alone hold on both and find the icon
# on the blurred copy within a pixel.
grep -qx "noise: not found on a blurred copy of the rectangle: offset point 9|-4 (FFFFFF) reads EEC48F there" "$CLI_TMP/icons.out" ||
  fail "icons noise line: $(sed -n 5p "$CLI_TMP/icons.out")"
grep -qx "noise: on a JPEG-like copy (quality 85) it does not hold at the point: offset point 9|-4 (FFFFFF) reads FAF5EF there; the first 2 offset points alone hold there" "$CLI_TMP/icons.out" ||
  fail "icons JPEG-like line: $(sed -n 6p "$CLI_TMP/icons.out")"
grep -q "^noise: the first 2 offset points alone .* find it on the blurred copy, within a pixel, and nothing farther:$" "$CLI_TMP/icons.out" ||
  fail "icons core line: $(sed -n 7p "$CLI_TMP/icons.out")"
robust=$(grep -A1 "^noise: the first 2 offset points alone" "$CLI_TMP/icons.out" | sed -n 2p)
[ "${robust#vesk-color --screen }" != "$robust" ] || fail "no robust call printed: $robust"
for screen in "$CLI_TMP/icons.png" "$images/icons_q85.jpg"; do
  got=$(run_on "$screen" "$robust")
  near_icon "$got" || fail "the robust call on $(basename "$screen") answered $got"
done
# The same at similarity 0.8 and 0.7 on the JPEG copy, where the pixel-exact
# pattern's edge points still fail.
for sim in 0.8 0.7; do
  got=$(run_on "$images/icons_q85.jpg" "${robust% 0.9 1} $sim 1")
  near_icon "$got" || fail "the robust call at $sim on the JPEG copy answered $got"
done

# Three buttons alike but for one dark red pixel 15 pixels right of the
# point on the third: within radius 8 no pattern tells them apart; without
# --radius it widens to 16 and finds the one-point pattern.
scene buttons <<'SCENE'
size 200 60
fill F0F0F0
rect 10 20 48 20 D9904A
rect 26 28 16 4 FFFFFF
rect 70 20 48 20 D9904A
rect 86 28 16 4 FFFFFF
rect 130 20 48 20 D9904A
rect 146 28 16 4 FFFFFF
pixel 165 29 0000FF
SCENE
"$VESK_COLOR" --screen "$SCREEN" pattern 150 29 >"$CLI_TMP/buttons.out" 2>&1 || fail "pattern 150 29: $(cat "$CLI_TMP/buttons.out")"
want="pattern for 150|29 (color FFFFFF) at similarity 0.9: 1 offset point, ruling out 191 other pixel(s) of that color, within radius 16 (widened from 8)
vesk-color --screen $SCREEN FindMultiColorEx 0 0 199 59 FFFFFF '15|0|0000FF' 0.9 1"
[ "$(sed -n 1,2p "$CLI_TMP/buttons.out")" = "$want" ] || fail "buttons pattern: $(sed -n 1,2p "$CLI_TMP/buttons.out")"
grep -qx "check: FindMultiColorEx answers 150|29, and no other point of the rectangle matches" "$CLI_TMP/buttons.out" ||
  fail "buttons check: $(sed -n 4p "$CLI_TMP/buttons.out")"
# The mark is one pixel: the blur spreads it, and the output says so.
grep -qx "noise: not found on a blurred copy of the rectangle: offset point 15|0 (0000FF) reads A36C77 there" "$CLI_TMP/buttons.out" ||
  fail "buttons noise: $(sed -n 5p "$CLI_TMP/buttons.out")"
grep -qx "noise: on a JPEG-like copy (quality 85) it does not hold at the point: offset point 15|0 (0000FF) reads A25538 there" "$CLI_TMP/buttons.out" ||
  fail "buttons JPEG-like: $(sed -n 6p "$CLI_TMP/buttons.out")"
# A radius given is kept.
"$VESK_COLOR" --screen "$SCREEN" pattern 150 29 --radius 8 >"$CLI_TMP/buttons8.out" 2>&1 || fail "pattern --radius 8"
want="pattern for 150|29 (color FFFFFF) at similarity 0.9: 3 offset points, not unique: no pattern within radius 8 tells it from 2 other place(s): 30|29 90|29"
[ "$(sed -n 1p "$CLI_TMP/buttons8.out")" = "$want" ] || fail "buttons radius 8: $(sed -n 1p "$CLI_TMP/buttons8.out")"
# Without the mark, and far enough apart that the screen's edge is out of
# reach from the middle and the right button, widening runs to 64 and says
# that even there no pattern tells them apart.
scene twins < <(grep -v '^pixel' "$CLI_TMP/buttons.scene" | sed 's/^size 200 60/size 600 60/; s/^rect 70 /rect 210 /; s/^rect 86 /rect 226 /; s/^rect 130 /rect 410 /; s/^rect 146 /rect 426 /')
"$VESK_COLOR" --screen "$SCREEN" pattern 230 29 >"$CLI_TMP/twins.out" 2>&1 || fail "pattern on twins"
sed -n 1p "$CLI_TMP/twins.out" | grep -q ", not unique: no pattern within radius 64 (widened from 8) tells it from 1 other place(s): 430|29$" ||
  fail "twins summary: $(sed -n 1p "$CLI_TMP/twins.out")"

# A gradient of 6 a channel a column: the neighbours differ by more than the
# tolerance, a blur keeps every pixel of a straight ramp as it was, and the
# copy's edge rows are its own: every point of the pattern holds there.
scene ramp < <(
  echo "size 40 12"
  for ((x = 0; x < 40; x++)); do printf 'rect %d 0 1 12 %02X%02X%02X\n' "$x" $((6 * x)) $((6 * x)) $((6 * x)); done)
"$VESK_COLOR" --screen "$SCREEN" pattern 20 5 >"$CLI_TMP/ramp.out" 2>&1 || fail "pattern on the ramp"
grep -qx "check: FindMultiColorEx answers 20|5, and no other point of the rectangle matches" "$CLI_TMP/ramp.out" ||
  fail "ramp check: $(cat "$CLI_TMP/ramp.out")"
grep -qx "noise: still unique and found on a blurred copy of the rectangle" "$CLI_TMP/ramp.out" ||
  fail "ramp noise: $(sed -n 5p "$CLI_TMP/ramp.out")"
grep -qx "noise: it holds at the point on a JPEG-like copy (quality 85) too" "$CLI_TMP/ramp.out" ||
  fail "ramp JPEG-like: $(sed -n 6p "$CLI_TMP/ramp.out")"

finish
