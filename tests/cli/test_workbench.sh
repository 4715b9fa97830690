# The workbench: --mark pictures read back through the image loader,
# --explain beside an unchanged answer, pick, pattern, and their bad input.
source "$(dirname "$0")/lib.sh"

scene wb <<'SCENE'
size 120 80
fill 102030
rect 10 10 20 12 00FF00
rect 50 10 6 6 00FF00
pixel 80 40 FF0000
pixel 81 40 0000FF
SCENE
S=(--screen "$SCREEN")
pixel() { "$VESK_COLOR" --screen "$1" GetPixelColor "$2" "$3" 0; }
check_pixel() {  # PICTURE X Y WANT
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || { echo "  FAIL: $(basename "$1") at $2,$3 is $got, want $4"; fails=$((fails + 1)); }
}
M=$CLI_TMP/mark.png
# BBGGRR of the drawing colors.
YELLOW=00FFFF MAGENTA=FF00FF ORANGE=0080FF GREEN=00FF00 RED=0000FF CYAN=FFFF00

# A cross at the answer, the point itself untouched, the rectangle framed
# one pixel outside; the answer line unchanged.
expect_out "10|10" "${S[@]}" --mark "$M" FindColor 5 5 40 40 00FF00 0 1.0
check_pixel "$M" 10 10 00FF00
check_pixel "$M" 13 10 $MAGENTA
check_pixel "$M" 10 17 $MAGENTA
check_pixel "$M" 18 10 00FF00
check_pixel "$M" 4 20 $YELLOW
check_pixel "$M" 41 4 $YELLOW
check_pixel "$M" 5 5 102030

# FindMultiColorEx: passed offset points green; not found, the closest
# candidate's cross is orange and its failing point red.
expect_out "80|40" "${S[@]}" --mark "$M" FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF' 0.9 1
check_pixel "$M" 81 40 $GREEN
check_pixel "$M" 84 40 $MAGENTA
expect_out "-1|-1" "${S[@]}" --mark "$M" FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF,0|1|00FF00' 0.9 1
check_pixel "$M" 81 40 $GREEN
check_pixel "$M" 80 41 $RED
check_pixel "$M" 80 43 $ORANGE

# GetBlockRange: each block framed in cyan.
expect_out "50,10,6,6|10,10,20,12" "${S[@]}" --mark "$M" GetBlockRange 0 0 119 79 00FF00 1.0
check_pixel "$M" 49 9 $CYAN
check_pixel "$M" 56 16 $CYAN
check_pixel "$M" 30 22 $CYAN
check_pixel "$M" 50 10 00FF00

# CountColor: the matching pixels tinted halfway to magenta, the others not.
expect_out "276" "${S[@]}" --mark "$M" CountColor 0 0 119 79 00FF00 1.0
check_pixel "$M" 12 12 7F7F7F
check_pixel "$M" 0 79 102030
expect_out "2" "${S[@]}" --mark "$M" CountBlockNum 0 0 119 79 00FF00 1.0
check_pixel "$M" 52 12 7F7F7F

# --batch --mark FOLDER: one picture a line, named by line and method.
printf 'FindColor\t0\t0\t119\t79\tFF0000\t0\t1.0\n# a comment\nGetPixelColor\t80\t40\t0\n' |
  "$VESK_COLOR" "${S[@]}" --batch --mark "$CLI_TMP/marks" >"$CLI_TMP/out" 2>"$CLI_TMP/err"
[ "$(cat "$CLI_TMP/out")" = "$(printf '80|40\n# a comment\nFF0000')" ] || { echo "  FAIL: batch mark output: $(cat "$CLI_TMP/out")"; fails=$((fails + 1)); }
check_pixel "$CLI_TMP/marks/0001-FindColor.png" 83 40 $MAGENTA
check_pixel "$CLI_TMP/marks/0003-GetPixelColor.png" 80 37 $MAGENTA
[ ! -e "$CLI_TMP/marks/0002-"* ] || { echo "  FAIL: a comment line got a picture"; fails=$((fails + 1)); }

# A picture that cannot be written: a clear error, exit 2, the screen file
# untouched (also when the picture would be the screen file itself).
before=$(cksum <"$SCREEN")
expect_fail 2 "cannot write mark picture" "${S[@]}" --mark "$CLI_TMP/no/such/dir/m.png" FindColor 0 0 9 9 00FF00 0 1.0
expect_fail 2 "would overwrite the screen file" "${S[@]}" --mark "$SCREEN" FindColor 0 0 9 9 00FF00 0 1.0
expect_fail 2 "reads no screen" "${S[@]}" --mark "$M" GetRGB 1 2 3
[ "$(cksum <"$SCREEN")" = "$before" ] || { echo "  FAIL: the screen file changed"; fails=$((fails + 1)); }

# The format of the extension: BMP read back pixel for pixel like the PNG.
expect_out "10|10" "${S[@]}" --mark "$CLI_TMP/mark.BMP" FindColor 5 5 40 40 00FF00 0 1.0
[ "$(head -c 2 "$CLI_TMP/mark.BMP")" = BM ] || { echo "  FAIL: mark.BMP is no BMP"; fails=$((fails + 1)); }
"$VESK_COLOR" "${S[@]}" --mark "$M" FindColor 5 5 40 40 00FF00 0 1.0 >/dev/null
for xy in "10 10" "13 10" "4 20" "0 0" "119 79"; do
  check_pixel "$CLI_TMP/mark.BMP" $xy "$(pixel "$M" $xy)"
done
# Paths no picture is written to, refused before the call (nothing on
# stdout) and left as they were: another extension, what is no regular
# file, a link that leads nowhere, the screen file under another name, the
# language file.
mkfifo "$CLI_TMP/fifo.png"
mkdir -p "$CLI_TMP/folder.png"
ln -sf "$CLI_TMP/nowhere.png" "$CLI_TMP/dangling.png"
ln -sf "$SCREEN" "$CLI_TMP/screen_link.png"
printf '[language]\r\n' >"$CLI_TMP/lang.png"
cp "$CLI_TMP/lang.png" "$CLI_TMP/lang.keep"
L=(--lang-file "$CLI_TMP/lang.png")
refused=(
  "out.jpg|the mark picture '$CLI_TMP/out.jpg' is written as PNG or BMP: give it the extension .png or .bmp"
  "out|the mark picture '$CLI_TMP/out' is written as PNG or BMP: give it the extension .png or .bmp"
  "fifo.png|the mark picture '$CLI_TMP/fifo.png' is no regular file (a FIFO, a device or a folder is not written)"
  "folder.png|the mark picture '$CLI_TMP/folder.png' is no regular file"
  "dangling.png|the mark picture '$CLI_TMP/dangling.png' is a symbolic link that leads nowhere"
  "screen_link.png|the mark picture '$CLI_TMP/screen_link.png' would overwrite the screen file"
  "lang.png|the mark picture '$CLI_TMP/lang.png' would overwrite the language file '$CLI_TMP/lang.png'"
)
for row in "${refused[@]}"; do
  target=$CLI_TMP/${row%%|*}
  "$VESK_COLOR" "${S[@]}" "${L[@]}" --mark "$target" FindColor 0 0 9 9 00FF00 0 1.0 >"$CLI_TMP/out" 2>"$CLI_TMP/err"
  status=$?
  if [ "$status" -ne 2 ] || [ -s "$CLI_TMP/out" ] || ! grep -qF -- "vesk-color: ${row#*|}" "$CLI_TMP/err"; then
    echo "  FAIL: --mark ${row%%|*}: exit $status, stdout '$(cat "$CLI_TMP/out")', stderr '$(cat "$CLI_TMP/err")'"
    fails=$((fails + 1))
  fi
done
expect_fail 2 "the mark picture '/dev/full' is no regular file" "${S[@]}" --mark /dev/full FindColor 0 0 9 9 00FF00 0 1.0
[ ! -e "$CLI_TMP/out.jpg" ] && [ -p "$CLI_TMP/fifo.png" ] && [ -L "$CLI_TMP/dangling.png" ] &&
  [ ! -e "$CLI_TMP/nowhere.png" ] && cmp -s "$CLI_TMP/lang.png" "$CLI_TMP/lang.keep" &&
  [ "$(cksum <"$SCREEN")" = "$before" ] || { echo "  FAIL: a refused path changed"; fails=$((fails + 1)); }
# In a --batch --mark folder, a picture's name that is a link to the
# language file: that line's note, exit 1, the file as it was.
mkdir -p "$CLI_TMP/linked"
ln -sf "$CLI_TMP/lang.png" "$CLI_TMP/linked/0001-FindColor.png"
printf 'FindColor 0 0 9 9 00FF00 0 1.0\nFindColor 0 0 9 9 00FF00 0 1.0\n' |
  "$VESK_COLOR" "${S[@]}" "${L[@]}" --batch --mark "$CLI_TMP/linked" >"$CLI_TMP/out" 2>"$CLI_TMP/err"
status=$?
[ "$status" -eq 1 ] && grep -qF "line 1: the mark picture '$CLI_TMP/linked/0001-FindColor.png' would overwrite the language file" "$CLI_TMP/err" &&
  cmp -s "$CLI_TMP/lang.png" "$CLI_TMP/lang.keep" && [ -s "$CLI_TMP/linked/0002-FindColor.png" ] ||
  { echo "  FAIL: --batch --mark through a link to the language file: exit $status, stderr '$(cat "$CLI_TMP/err")'"; fails=$((fails + 1)); }
# A link to a picture is written through: the picture replaced, the link kept.
cp "$M" "$CLI_TMP/real.png"
ln -sf "$CLI_TMP/real.png" "$CLI_TMP/via_link.png"
expect_out "80|40" "${S[@]}" --mark "$CLI_TMP/via_link.png" FindColor 0 0 119 79 FF0000 0 1.0
[ -L "$CLI_TMP/via_link.png" ] || { echo "  FAIL: the link was replaced by a file"; fails=$((fails + 1)); }
check_pixel "$CLI_TMP/real.png" 83 40 $MAGENTA
# A write that fails halfway (the file size limit, as a full disk would):
# exit 2, the old picture as it was, no temporary file left.
# A screen of noise, whose picture takes more than the limit of 1 KiB.
wb_screen=$SCREEN
scene noise < <(awk 'BEGIN { srand(1); print "size 100 100"; print "fill 000000"
  for (i = 0; i < 3000; i++) printf "pixel %d %d %06X\n", int(rand() * 100), int(rand() * 100), int(rand() * 16777216) }')
cp "$M" "$CLI_TMP/keep.png"
(trap '' XFSZ; ulimit -f 1; exec "$VESK_COLOR" --screen "$SCREEN" --mark "$M" FindColor 0 0 99 99 FF0000 0 1.0) \
  >"$CLI_TMP/out" 2>"$CLI_TMP/err"
status=$?
[ "$status" -eq 2 ] && grep -qF "cannot write mark picture '$M': File too large" "$CLI_TMP/err" &&
  cmp -s "$M" "$CLI_TMP/keep.png" && [ -z "$(ls -A "$CLI_TMP" | grep '\.new$')" ] ||
  { echo "  FAIL: a write that fails: exit $status, stderr '$(cat "$CLI_TMP/err")'"; fails=$((fails + 1)); }
SCREEN=$wb_screen
# Rectangles at the 32-bit limits and reversed draw what shows, no more.
expect_out "10|10" "${S[@]}" --mark "$M" FindColor -2147483648 -2147483648 2147483647 2147483647 00FF00 0 1.0
expect_out "-1|-1" "${S[@]}" --mark "$M" FindColor 40 40 0 0 00FF00 0 1.0
expect_out "-1|-1" "${S[@]}" --mark "$M" FindMultiColorEx 2147483647 2147483647 2147483647 2147483647 FF0000 '' 0.9 1

# --explain: the answer on stdout unchanged, the explanation on stderr, and
# the similarity it names finds the point it names.
# (The last group's color is 30 off the pixel below the red one: similarity
# 0.7 finds it; 00FF00, 287 off, no similarity from 0 to 1 would.)
got=$("$VESK_COLOR" "${S[@]}" --explain FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF,0|1|1A2A3A' 0.9 1 2>"$CLI_TMP/err")
[ "$got" = "-1|-1" ] || { echo "  FAIL: explain changed the answer: $got"; fails=$((fails + 1)); }
line=$(grep "the whole pattern is found at similarity" "$CLI_TMP/err")
sim=$(sed 's/.*similarity \([^:]*\):.*/\1/' <<<"$line"); at=${line##* }
expect_out "$at" "${S[@]}" FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF,0|1|1A2A3A' "$sim" 1
"$VESK_COLOR" "${S[@]}" --explain FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF,0|1|00FF00' 0.9 1 >/dev/null 2>"$CLI_TMP/err"
grep -qxF "  first to fail: group 2 (0|1|00FF00) at 80|41: color 102030, distance 287, fails (tolerance 10); holds at no similarity from 0 to 1" "$CLI_TMP/err" &&
  grep -qxF "no similarity from 0 to 1 makes the whole pattern match in this rectangle" "$CLI_TMP/err" &&
  ! grep -q -- "similarity -" "$CLI_TMP/err" ||
  { echo "  FAIL: a pattern beyond similarity 0 explained: $(cat "$CLI_TMP/err")"; fails=$((fails + 1)); }
# A similarity far outside 0 to 1 is printed as it was given, in plain
# decimals.
"$VESK_COLOR" "${S[@]}" --explain FindMultiColorEx 0 0 119 79 FF0000 '1|0|0000FF' 90 1 >/dev/null 2>"$CLI_TMP/err"
grep -qF "searched 0|0 to 119|79 at similarity 90 (tolerance -8900)" "$CLI_TMP/err" ||
  { echo "  FAIL: similarity 90 explained: $(cat "$CLI_TMP/err")"; fails=$((fails + 1)); }
"$VESK_COLOR" "${S[@]}" --explain FindColor 0 0 119 79 0000FE 0 1.0 >/dev/null 2>"$CLI_TMP/err"
line=$(grep "closest:" "$CLI_TMP/err")
at=$(sed 's/closest: \([^,]*\),.*/\1/' <<<"$line"); sim=${line##* }
expect_out "$at" "${S[@]}" FindColor 0 0 119 79 0000FE 0 "$sim"

# A rectangle that the snapshot's clamp and swap leave far off the screen:
# the answer stands, the explanation says why it says no more.
got=$("$VESK_COLOR" "${S[@]}" --explain --mark "$M" FindMultiColorEx -100000 -100000 -200000 -200000 FF0000 '' 0.9 1 2>"$CLI_TMP/err")
[ "$got" = "$("$VESK_COLOR" "${S[@]}" FindMultiColorEx -100000 -100000 -200000 -200000 FF0000 '' 0.9 1)" ] || { echo "  FAIL: far rectangle answer $got"; fails=$((fails + 1)); }
grep -q "far off the screen" "$CLI_TMP/err" || { echo "  FAIL: far rectangle explanation: $(cat "$CLI_TMP/err")"; fails=$((fails + 1)); }
expect_fail 2 "far off the screen" "${S[@]}" pattern 5 5 -100000 -100000 -200000 -200000

# pick and pattern.
expect_out "FF0000 #0000FF RGB 0 0 255 HSL 160 240 120" "${S[@]}" pick 80 40
expect_fail 2 "off the screen" "${S[@]}" pick 120 0
expect_fail 2 "off the screen" "${S[@]}" pick -2147483648 2147483647
expect_fail 2 "32-bit" "${S[@]}" pick 2147483648 0
expect_fail 2 "needs a screen" pick 1 1
"$VESK_COLOR" "${S[@]}" pattern 12 10 >"$CLI_TMP/out" 2>&1 || { echo "  FAIL: pattern 12 10"; fails=$((fails + 1)); }
call=$(sed -n 2p "$CLI_TMP/out")
[ "$(eval "${call/vesk-color/\"\$VESK_COLOR\"}")" = "12|10" ] || { echo "  FAIL: the printed call does not find 12|10: $call"; fails=$((fails + 1)); }
grep -q "^check: FindMultiColorEx answers 12|10, and no other point" "$CLI_TMP/out" || { echo "  FAIL: pattern check line"; cat "$CLI_TMP/out"; fails=$((fails + 1)); }
expect_fail 2 "outside the rectangle" "${S[@]}" pattern 12 10 50 50 60 60
expect_fail 2 "radius" "${S[@]}" pattern 12 10 --radius 0
expect_fail 2 "matches nothing" "${S[@]}" pattern 12 10 --similarity 2
expect_fail 2 "expected X Y" "${S[@]}" pattern 12
scene one <<'SCENE'
size 1 1
fill 123456
SCENE
"$VESK_COLOR" --screen "$SCREEN" pattern 0 0 >"$CLI_TMP/out" 2>&1 || { echo "  FAIL: pattern on 1x1"; fails=$((fails + 1)); }
grep -q "^check: FindMultiColorEx answers 0|0" "$CLI_TMP/out" || { echo "  FAIL: pattern on 1x1: $(cat "$CLI_TMP/out")"; fails=$((fails + 1)); }
expect_fail 2 "off the screen" --screen "$SCREEN" pattern 1 0
finish
