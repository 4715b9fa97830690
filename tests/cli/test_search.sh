# FindColor, FindColorBlock and IsDisplayDead on the painted screen of the
# end-to-end case search (tests/e2e/cases/search.scene): the same answers
# through vesk-color, plus bad input and batch mode.
source "$(dirname "$0")/lib.sh"

scene_file="$(dirname "$0")/../e2e/cases/search.scene"
scene search <"$scene_file"

find_color() { local want=$1; shift; expect_out "$want" --screen "$SCREEN" FindColor "$@"; }
find_block() { local want=$1; shift; expect_out "$want" --screen "$SCREEN" FindColorBlock "$@"; }
display_dead() { local want=$1; shift; expect_out "$want" --screen "$SCREEN" IsDisplayDead "$@"; }

# The scan orders and nDirect.
find_color "2|2" 0 0 10 10 0000FF 0 1.0
find_color "2|9" 0 0 10 10 0000FF 1 1.0
find_color "8|2" 0 0 10 10 0000FF 2 1.0
find_color "8|9" 0 0 10 10 0000FF 3 1.0
find_color "2|2" 0 0 10 10 0000FF 4 1.0
find_color "8|9" 0 0 10 10 0000FF 7 1.0
find_color "-1|-1" 0 0 10 10 0000FF -1 1.0
find_color "2|2" 0 0 10 10 0000FF -2147483648 1.0
find_color "8|9" 0 0 10 10 0000FF 2147483647 1.0
find_color "-1|-1" 0 0 10 10 0000FF -2147483647 1.0
# Color texts: prefixes and case, short and non-hex texts (black).
find_color "2|2" 0 0 10 10 "#0000ff" 0 1.0
find_color "2|2" 0 0 10 10 0x0000FF 0 1.0
find_color "-1|-1" 0 0 10 10 FF 0 1.0
find_color "-1|-1" 0 0 10 10 "" 0 1.0
find_color "-1|-1" 0 0 10 10 zzzzzz 0 1.0
# Thresholds: above 1 nothing, NaN nothing, 0 everything but the farthest.
find_color "-1|-1" 0 0 10 10 0000FF 0 1.0000001
find_color "-1|-1" 0 0 10 10 282828 0 nan
find_color "0|0" 0 0 10 10 0000FF 0 0
find_color "-1|-1" 3 3 7 7 0000FF 0 1.0
# Rectangles past the edges, reversed and empty, the whole coordinate range.
find_color "1919|600" 1900 600 2500 600 00FFFF 0 1.0
find_color "2500|600" 1900 600 2500 600 00FFFF 2 1.0
find_color "-1|-1" 10 10 0 0 0000FF 0 1.0
find_color "-1|-1" 0 5 10 4 282828 0 1.0
find_color "-5|-5" -5 -5 10 10 282828 0 1.0
find_color "2|2" 0 0 2147483647 2147483647 0000FF 0 1.0
find_color "8|9" 0 0 2147483647 2147483647 0000FF 3 1.0
find_color "2147483647|600" 0 0 2147483647 2147483647 00FFFF 2 1.0
find_color "2147483647|2147483647" 0 0 2147483647 2147483647 282828 3 1.0
find_color "-2147483648|-2147483648" -2147483648 -2147483648 2147483647 2147483647 282828 0 1.0

# FindColorBlock: the four orders, the anchor bound, sizes that fit nothing.
find_block "20|20" 0 0 100 100 FF0000 10 10 0 1.0
find_block "20|22" 0 0 100 100 FF0000 10 10 1 1.0
find_block "22|20" 0 0 100 100 FF0000 10 10 2 1.0
find_block "22|22" 0 0 100 100 FF0000 10 10 3 1.0
find_block "-1|-1" 0 0 100 100 FF0000 10 10 -2 1.0
find_block "220|20" 200 0 300 100 00FF00 10 10 0 1.0
find_block "260|20" 200 0 300 100 00FF00 10 10 2 1.0
find_block "20|20" 20 20 29 29 FF0000 10 10 0 1.0
find_block "-1|-1" 20 20 28 29 FF0000 10 10 0 1.0
find_block "-1|-1" 0 0 100 100 FF0000 13 12 0 1.0
find_block "-1|-1" 0 0 100 100 FF0000 0 10 0 1.0
find_block "-1|-1" 0 0 100 100 FF0000 10 -1 0 1.0
find_block "-1|-1" 0 0 100 100 FF0000 -2147483648 -2147483648 0 1.0
find_block "-1|-1" 0 0 100 100 FF0000 2147483647 2147483647 0 1.0
find_block "-1|-1" 100 100 0 0 FF0000 1 1 0 1.0
find_block "20|20" 0 0 2147483647 2147483647 FF0000 12 12 3 1.0
find_block "2147483638|2147483638" 0 0 2147483647 2147483647 282828 10 10 3 1.0

# IsDisplayDead on a still image: true; no poll, reversed, the whole range.
display_dead true 400 400 500 500 300
display_dead true 400 400 500 500 -100
display_dead true 500 500 400 400 100
display_dead true 0 0 2147483647 2147483647 0
display_dead true -2147483648 -2147483648 2147483647 2147483647 -2147483648

# Batch mode: the three methods, one line each.
got=$(printf 'FindColor\t0\t0\t10\t10\t0000FF\t3\t1.0\nFindColorBlock\t0\t0\t100\t100\tFF0000\t10\t10\t1\t1.0\nIsDisplayDead\t0\t0\t9\t9\t0\n' \
  | "$VESK_COLOR" --screen "$SCREEN" --batch)
want=$'8|9\n20|22\ntrue'
if [ "$got" != "$want" ]; then echo "  FAIL: batch gave:"; echo "$got"; fails=$((fails + 1)); fi

finish
