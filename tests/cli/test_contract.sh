# The command-line contract: name resolution, argument conversion, errors,
# batch mode, and the color conversions.
source "$(dirname "$0")/lib.sh"

expect_out "255 0 0" ColorToRGB 0000FF
expect_out "232 200 113" ColorToHSL 3C14DC
expect_out "0CAB12" GetRGB 18 171 12
expect_out "0CAB12" getrgb 18 171 12
expect_out "0CAB12" GETRGB 18 171 12
expect_out "255 255 255" ColorToRGB 123456789
expect_out "FFFFFF" GetRGB 0 0 -1

expect_fail 2 "unknown method" NoSuchMethod
expect_fail 2 "wrong number of arguments" GetRGB 1 2
expect_fail 2 "does not convert" GetRGB 1 2 x
expect_fail 2 "does not convert" GetRGB 1 2 2147483648
expect_fail 2 "needs a screen" FindColor 0 0 10 10 FFFFFF 0 1.0
# The screen file is read at the first call that reads the screen: a call
# that reads none answers without it (here a file that is no image at all);
# one that does is the clear error, and in a batch each line that reads the
# screen is an error line while the others answer.
echo "not a picture" >"$CLI_TMP/not_image.png"
expect_out "030201" --screen "$CLI_TMP/not_image.png" GetRGB 1 2 3
expect_out "255 0 0" --screen "$CLI_TMP/missing.png" ColorToRGB 0000FF
expect_fail 2 "FindColor: cannot read screen image '$CLI_TMP/missing.png': No such file or directory" \
  --screen "$CLI_TMP/missing.png" FindColor 0 0 1 1 000000 0 1.0
expect_fail 2 "cannot read screen image '$CLI_TMP/not_image.png': not an image file" \
  --screen "$CLI_TMP/not_image.png" GetPixelColor 0 0 0
got=$(printf 'GetRGB 1 2 3\nFindColor 0 0 1 1 000000 0 1.0\nColorToRGB FF\nCountColor 0 0 1 1 000000 1.0\n' |
      "$VESK_COLOR" --screen "$CLI_TMP/missing.png" --batch 2>"$CLI_TMP/err"); status=$?
unread="cannot read screen image '$CLI_TMP/missing.png': No such file or directory (BMP, PNG and JPEG files are read)"
want="030201
error: FindColor: $unread
255 0 0
error: CountColor: $unread"
if [ "$got" != "$want" ] || [ $status -ne 1 ]; then
  echo "  FAIL: batch on a missing screen file gave (exit $status):"; echo "$got"; fails=$((fails + 1))
fi

got=$(printf 'GetRGB\t1\t2\t3\nnope\nColorToRGB\tFF\nGetRGB\t1\n' | "$VESK_COLOR" --batch)
want=$'030201\nerror: unknown method \'nope\'; vesk-color --help lists the methods\n255 0 0\nerror: GetRGB: wrong number of arguments: 1 given, 3 expected: GetRGB R G B'
if [ "$got" != "$want" ]; then echo "  FAIL: batch gave:"; echo "$got"; fails=$((fails + 1)); fi

finish
