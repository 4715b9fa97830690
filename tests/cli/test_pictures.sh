# The picture searches (FindImage, FindImageAll) on the command line: bad
# pictures answer not found with one warning line naming the file, under a
# memory limit and a time limit; pictures with alpha, the ignored color and
# relative paths; --explain, --mark and cut.
source "$(dirname "$0")/lib.sh"

images=$(cd "$(dirname "$0")/images" && pwd)
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

scene screen <<'EOF'
size 64 48
fill 000000
rect 20 2 30 16 D9904A
rect 36 14 6 2 FFFFFF
pixel 2 2 0000FF
pixel 8 2 0000FF
EOF
scene label <<'EOF'
size 8 4
fill D9904A
rect 1 1 6 2 FFFFFF
EOF
scene wide <<'EOF'
size 65 2
fill 000000
EOF
scene flat <<'EOF'
size 2 2
fill 123456
EOF
label=$CLI_TMP/label.png
mkdir -p "$CLI_TMP/pictures/folder.png"
printf 'not a picture' >"$CLI_TMP/pictures/text.png"

# Each bad picture: the answer not found, exit 0, one warning naming it.
# A case: picture @ the rectangle's right edge @ what the warning says.
bad_cases=(
  "$CLI_TMP/pictures/missing.png@63@cannot read picture '$CLI_TMP/pictures/missing.png': No such file or directory"
  "$CLI_TMP/pictures/folder.png@63@a folder, not a file"
  "$CLI_TMP/pictures/text.png@63@not an image file"
  "$images/truncated.png@63@truncated"
  "$images/truncated.bmp@63@truncated: its header says 1920 x 1080 pixels"
  "$images/huge_sides.png@63@20000 x 20000 pixels, more than the 16384 a side"
  "$images/huge_sides.bmp@63@more than the 16384 a side"
  "$images/sparse.png@63@16000 x 16000 pixels, which"
  "$images/good.jpg@63@a JPEG file"
  "$images/alpha_rgba.png@2@(4 x 1) does not fit in the rectangle's part on the screen (3 x 48)"
  "$CLI_TMP/wide.png@63@(65 x 2) does not fit in the rectangle's part on the screen (64 x 48)"
  "$CLI_TMP/flat.png|*123456@63@(2 x 2) has no pixel to compare: each fully opaque pixel is of the ignored color 123456"
)
$limited && bad_cases+=("$images/max_sides.png@63@out of memory for its 16384 x 16384 pixels")
for c in "${bad_cases[@]}"; do
  IFS=@ read -r picture right part <<<"$c"
  for method in FindImage FindImageAll; do
    args=(0 0 "$right" 47 "$picture" 1.0)
    want="-1,-1"
    [ $method = FindImage ] && args+=(0) && want="-1|-1"
    run_limited --screen "$CLI_TMP/screen.png" $method "${args[@]}" >"$CLI_TMP/out" 2>"$CLI_TMP/err"
    status=$?
    if [ $status -ne 0 ] || [ "$(cat "$CLI_TMP/out")" != "$want" ] || [ "$(wc -l <"$CLI_TMP/err")" -ne 1 ] ||
       ! grep -qF "vesk-color: $method: " "$CLI_TMP/err" || ! grep -qF -- "$part" "$CLI_TMP/err"; then
      fail "$method of $picture: exit $status, out '$(cat "$CLI_TMP/out")', err '$(cat "$CLI_TMP/err")', want '$want' and '$part'"
    fi
  done
done

# Found: the label, from every corner; relative paths from the current
# directory; with alpha, the transparent pixels match anything.
expect_out "35|13" --screen "$CLI_TMP/screen.png" FindImage 0 0 63 47 "$label" 1.0 3
expect_out "35,13" --screen "$CLI_TMP/screen.png" FindImageAll -100 -100 100 100 "$label" 1.0
expect_out "-1|-1" --screen "$CLI_TMP/screen.png" FindImage 0 0 41 47 "$label" 1.0 0
(cd "$CLI_TMP" && "$VESK_COLOR" --screen screen.png FindImage 0 0 63 47 label.png 1.0 0) >"$CLI_TMP/out" 2>&1
[ "$(cat "$CLI_TMP/out")" = "35|13" ] || fail "a relative path: $(cat "$CLI_TMP/out")"
(cd "$CLI_TMP/pictures" && "$VESK_COLOR" --screen ../screen.png FindImage 0 0 63 47 label.png 1.0 0) >"$CLI_TMP/out" 2>&1
grep -qF "cannot read picture 'label.png' ($CLI_TMP/pictures/label.png)" "$CLI_TMP/out" ||
  fail "a relative path from another folder: $(cat "$CLI_TMP/out")"
# alpha_rgba.png: 0000FF opaque, 00FF00 transparent, FF0000 half, 563412 all
# but opaque: only its first pixel is compared, the black beside matches.
scene reds <<'EOF'
size 8 2
fill 000000
pixel 2 1 0000FF
EOF
expect_out "2|1" --screen "$SCREEN" FindImage 0 0 7 1 "$images/alpha_rgba.png" 1.0 2
expect_out "2,1" --screen "$SCREEN" FindImageAll 0 0 7 1 "$images/alpha_rgba.png" 1.0

# One run decodes a picture once: a batch of calls on it answers alike.
for k in $(seq 50); do printf 'FindImage\t0\t0\t63\t47\t%s\t1.0\t%d\n' "$label" $((k % 4)); done |
  "$VESK_COLOR" --screen "$CLI_TMP/screen.png" --batch >"$CLI_TMP/out" 2>"$CLI_TMP/err"
[ "$(sort -u "$CLI_TMP/out")" = "35|13" ] && [ ! -s "$CLI_TMP/err" ] || fail "batch: $(sort -u "$CLI_TMP/out")"

# --explain of a near miss names the closest place and its misses; --mark
# frames it (orange) with its missing pixels (red).
scene near <<'EOF'
size 8 4
fill D9904A
rect 1 1 6 2 FFFFFF
pixel 0 0 D99050
pixel 7 3 D99040
EOF
"$VESK_COLOR" --screen "$CLI_TMP/screen.png" --explain --mark "$CLI_TMP/near-mark.png" \
  FindImage 0 0 63 47 "$CLI_TMP/near.png" 1.0 0 >"$CLI_TMP/out" 2>"$CLI_TMP/err"
[ "$(cat "$CLI_TMP/out")" = "-1|-1" ] || fail "near miss answered $(cat "$CLI_TMP/out")"
grep -qxF "closest: 35|13, where 30 of 32 compared pixels match; 2 miss, by 6 to 10 in a channel" "$CLI_TMP/err" ||
  fail "near miss explained: $(cat "$CLI_TMP/err")"
grep -qxF "it matches up to similarity 0.9 (each channel within 10): FindImage then answers 35|13" "$CLI_TMP/err" ||
  fail "near miss explained: $(cat "$CLI_TMP/err")"
expect_out "35|13" --screen "$CLI_TMP/screen.png" FindImage 0 0 63 47 "$CLI_TMP/near.png" 0.9 0
expect_out "0080FF" --screen "$CLI_TMP/near-mark.png" GetPixelColor 34 12 0   # the orange frame
expect_out "0000FF" --screen "$CLI_TMP/near-mark.png" GetPixelColor 35 13 0   # a missing pixel, red
expect_out "0000FF" --screen "$CLI_TMP/near-mark.png" GetPixelColor 42 16 0
expect_out "FFFFFF" --screen "$CLI_TMP/near-mark.png" GetPixelColor 36 14 0   # the rest as it was
"$VESK_COLOR" --screen "$CLI_TMP/screen.png" --mark "$CLI_TMP/all-mark.png" \
  FindImageAll 0 0 63 47 "$label" 1.0 >/dev/null 2>&1 || fail "FindImageAll --mark"
expect_out "FF00FF" --screen "$CLI_TMP/all-mark.png" GetPixelColor 34 12 0   # the answer's frame, magenta

# cut: the picture written, where else it is found; errors of its own.
(cd "$CLI_TMP" && "$VESK_COLOR" --screen screen.png cut 2 2 2 2 dot.png) >"$CLI_TMP/out" 2>&1
want='cut 2|2 to 2|2 (1 x 1 pixels) into dot.png
FindImageAll finds it 2 times on the screen: where it was cut, and at 8,2
vesk-color --screen screen.png FindImage 0 0 63 47 dot.png 1.0 0
pos = vesk.FindImage(0, 0, 63, 47, "dot.png", 1.0, 0)   '"' Set vesk = CreateObject(\"VeskPlugin.Color\")"
[ "$(cat "$CLI_TMP/out")" = "$want" ] || fail "cut of a dot: $(cat "$CLI_TMP/out")"
expect_out "2,2|8,2" --screen "$CLI_TMP/screen.png" FindImageAll 0 0 63 47 "$CLI_TMP/dot.png" 1.0
(cd "$CLI_TMP" && "$VESK_COLOR" --screen screen.png cut 60 40 100 100 corner.png) >"$CLI_TMP/out" 2>&1
grep -qxF "cut 60|40 to 63|47 (4 x 8 pixels) into corner.png" "$CLI_TMP/out" || fail "cut past the corner: $(cat "$CLI_TMP/out")"
expect_fail 2 "cut: the rectangle is reversed" --screen "$CLI_TMP/screen.png" cut 5 5 4 4 "$CLI_TMP/x.png"
expect_fail 2 "cut: the rectangle lies off the screen (64 x 48)" --screen "$CLI_TMP/screen.png" cut 64 0 70 5 "$CLI_TMP/x.png"
expect_fail 2 "cut: expected LEFT TOP RIGHT BOTTOM OUT.png" --screen "$CLI_TMP/screen.png" cut 1 2 3
expect_fail 2 "would overwrite the screen file" --screen "$CLI_TMP/screen.png" cut 0 0 3 3 "$CLI_TMP/screen.png"
expect_fail 2 "cut: cannot write the picture" --screen "$CLI_TMP/screen.png" cut 0 0 3 3 "$CLI_TMP/no/such/folder/x.png"

finish
