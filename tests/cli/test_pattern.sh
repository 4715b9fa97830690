# The pixel read and the multi-point methods on the scene of the end-to-end
# case tests/e2e/cases/pattern.scene, whose answers the two must share.
source "$(dirname "$0")/lib.sh"

scene pattern <"$(dirname "$0")/../e2e/cases/pattern.scene"
S=(--screen "$SCREEN")
P='1|0|0000FF,0|1|-00FF00'

# GetPixelColor: BBGGRR text, either raster operation.
expect_out "FF0000" "${S[@]}" GetPixelColor 20 30 0
expect_out "0000FF" "${S[@]}" GetPixelColor 21 30 1
expect_out "102030" "${S[@]}" GetPixelColor 5 5 0
expect_out "12AB0C" "${S[@]}" GetPixelColor 5 100 0
expect_out "12AB0C" "${S[@]}" getpixelcolor 5 100 -1
expect_out "-1" "${S[@]}" GetPixelColor 2147483647 0 0
expect_out "-1" "${S[@]}" GetPixelColor 0 2147483647 1

# FindMultiColorEx in both directions, FindMultiColor and the aliases.
expect_out "20|30" "${S[@]}" FindMultiColorEx 0 0 199 119 FF0000 "$P" 1.0 1
expect_out "150|90" "${S[@]}" FindMultiColorEx 0 0 199 119 FF0000 "$P" 1.0 0
expect_out "150|90" "${S[@]}" FindMultiColorEx 199 119 0 0 FF0000 "$P" 1.0 0
expect_out "-1|-1" "${S[@]}" FindMultiColorEx 0 0 199 119 FF0000 "$P" 1.0 2
expect_out "20|30" "${S[@]}" FindMultiColor 0 0 199 119 FF0000 "$P" 1.0
expect_out "20|30" "${S[@]}" FindMutiColor 0 0 199 119 FF0000 "$P" 1.0
expect_out "150|90" "${S[@]}" FindMutiColorEx 0 0 199 119 FF0000 "$P" 1.0 0
expect_out "60|40" "${S[@]}" FindMultiColorEx 0 0 199 50 FF0000 "1|0|0000FF" 1.0 0
expect_out "20|30" "${S[@]}" FindMultiColorEx 0 0 199 50 FF0000 "$P" 1.0 0
expect_out "100|10" "${S[@]}" FindMultiColor 0 0 199 119 "#FF0000" "" 1.0
expect_out "40|70" "${S[@]}" FindMultiColor 0 0 199 119 0D1122 "" 0.9
expect_out "-1|-1" "${S[@]}" FindMultiColor 0 0 199 119 0D1122 "" 0.95
expect_out "-1|-1" "${S[@]}" FindMultiColor 0 0 199 119 FF0000 "" 1.5
# A pattern that runs past the rectangle is not found near its edge.
expect_out "-1|-1" "${S[@]}" FindMultiColorEx 0 0 20 119 FF0000 "1|0|0000FF" 1.0 1
expect_out "20|30" "${S[@]}" FindMultiColorEx 0 0 21 119 FF0000 "1|0|0000FF" 1.0 1

# CountColor.
expect_out "100" "${S[@]}" CountColor 120 20 129 29 00FF00 1.0
expect_out "100" "${S[@]}" CountColor 129 29 120 20 "#00FF00" 1.0
expect_out "101" "${S[@]}" CountColor 0 0 199 119 00FF00 1.0
expect_out "23890" "${S[@]}" CountColor 0 0 199 119 102030 1.0
expect_out "-1" "${S[@]}" CountColor 0 0 199 119 FF00FF 1.0
expect_out "24000" "${S[@]}" CountColor 0 0 199 119 FF00FF -7

# FindShape.
expect_out "99|9" "${S[@]}" FindShape 0 0 199 119 "1|0|1,0|1|1,1|1|0" 1.0
expect_out "10|20" "${S[@]}" FindShape 10 20 50 60 "" 1.0
expect_out "119|19" "${S[@]}" FindShape 101 0 199 119 "1|0|1,0|1|1,1|1|0" 1.0

# Only on the image: the whole clamped screen reaches one column and row past
# it, which read black, and a point off the image reads black.
expect_out "24321" "${S[@]}" CountColor -2147483648 -2147483648 2147483647 2147483647 FF00FF -7
expect_out "321" "${S[@]}" CountColor 0 0 200 120 000000 1.0
expect_out "-1" "${S[@]}" CountColor 2147483647 2147483647 2147483647 2147483647 000000 -7
expect_out "000000" "${S[@]}" GetPixelColor -5 -5 0
expect_out "000000" "${S[@]}" GetPixelColor -2147483648 -2147483648 0
expect_out "0|0" "${S[@]}" FindShape -2147483648 -2147483648 2147483647 2147483647 "" 1.0
expect_out "-1|-1" "${S[@]}" FindMultiColorEx 0 0 199 119 FF0000 "2147483647|-2147483648|0" nan 1

# Batch: the same calls from stdin.
got=$(printf 'FindMultiColorEx\t0\t0\t199\t119\tFF0000\t%s\t1.0\t0\nCountColor\t120\t20\t129\t29\t00FF00\t1.0\nGetPixelColor\t20\t30\t0\n' "$P" |
      "$VESK_COLOR" "${S[@]}" --batch)
want=$'150|90\n100\nFF0000'
if [ "$got" != "$want" ]; then echo "  FAIL: batch gave:"; echo "$got"; fails=$((fails + 1)); fi

finish
