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
expect_fail 2 "cannot read screen image" --screen "$CLI_TMP/missing.png" GetRGB 1 2 3

got=$(printf 'GetRGB\t1\t2\t3\nnope\nColorToRGB\tFF\nGetRGB\t1\n' | "$VESK_COLOR" --batch)
want=$'030201\nerror: unknown method \'nope\'; vesk-color --help lists the methods\n255 0 0\nerror: GetRGB: wrong number of arguments: 1 given, 3 expected: GetRGB R G B'
if [ "$got" != "$want" ]; then echo "  FAIL: batch gave:"; echo "$got"; fails=$((fails + 1)); fi

finish
