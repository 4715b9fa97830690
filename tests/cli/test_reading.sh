# What the command line says when an argument reads other than it was most
# likely meant: the answer line stays the method's, one warning line on
# stderr says what was read; --strict makes the same line the call's error
# (exit 2; in --batch "error: ..." and exit 1). Arguments that read as
# written get no line. All on the guide's picture (64 x 48).
source "$(dirname "$0")/lib.sh"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

top=$(cd "$(dirname "$0")/../.." && pwd)
"$SCENE2PNG" "$top/docs/examples/screen.scene" "$CLI_TMP/reading.png" || fail "guide picture"
S=(--screen "$CLI_TMP/reading.png")
# The guide's picture of the picture searches, read from the current folder,
# also under names that end as a color left out would, but otherwise.
mkdir -p "$CLI_TMP/reading" && cd "$CLI_TMP/reading" || exit 1
"$SCENE2PNG" "$top/docs/examples/label.scene" label.png || fail "label picture"
for name in 'label.png|*#FFFFFF' 'label.png|*FFFFF' 'label.png|*white' 'label.png|* FFFFFF'; do
  cp label.png "$name"
done

# Each case: "call:" the arguments (shell words), "answer:" the answer line,
# "note:" (where the method says one) its note on the failure answer,
# "stderr:" the line after "vesk-color: warning: ".
check_case() {
  local call=$1 answer=$2 line=$3 note=$4 got status want
  eval "set -- $call"
  # The answer and the warning (and after it the method's note).
  got=$("$VESK_COLOR" "${S[@]}" "$@" 2>"$CLI_TMP/err"); status=$?
  [ "$status" -eq 0 ] && [ "$got" = "$answer" ] || fail "$call -> '$got' (exit $status), want '$answer'"
  want="vesk-color: warning: $line"; [ -n "$note" ] && want+=$'\n'"vesk-color: $note"
  [ "$(cat "$CLI_TMP/err")" = "$want" ] || fail "$call -> stderr '$(cat "$CLI_TMP/err")', want '$want'"
  # --strict: the line is the error, and nothing is answered.
  got=$("$VESK_COLOR" --strict "${S[@]}" "$@" 2>"$CLI_TMP/err"); status=$?
  [ "$status" -eq 2 ] && [ -z "$got" ] && [ "$(cat "$CLI_TMP/err")" = "vesk-color: $line" ] \
    || fail "--strict $call -> '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")'"
  # --batch, the line written as the shell word it is here, after one line
  # without a warning: the warning names its line; with --strict the line
  # answers the error.
  local words="" w
  for w in "$@"; do words+=" '${w//\'/\'\\\'\'}'"; done
  got=$(printf 'GetRGB 1 2 3\n%s\n' "${words# }" | "$VESK_COLOR" "${S[@]}" --batch 2>"$CLI_TMP/err"); status=$?
  [ "$status" -eq 0 ] && [ "$got" = $'030201\n'"$answer" ] || fail "batch $call -> '$got' (exit $status)"
  want="vesk-color: line 2: warning: $line"; [ -n "$note" ] && want+=$'\n'"vesk-color: line 2: $note"
  [ "$(cat "$CLI_TMP/err")" = "$want" ] || fail "batch $call -> stderr '$(cat "$CLI_TMP/err")', want '$want'"
  got=$(printf '%s\nGetRGB 1 2 3\n' "${words# }" | "$VESK_COLOR" "${S[@]}" --strict --batch 2>"$CLI_TMP/err"); status=$?
  [ "$status" -eq 1 ] && [ "$got" = "error: $line"$'\n030201' ] && [ ! -s "$CLI_TMP/err" ] \
    || fail "batch --strict $call -> '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")'"
}

call="" answer="" note=""
while IFS= read -r row; do
  case "$row" in
    call:*) call=${row#call: } ;;
    answer:*) answer=${row#answer: } ;;
    note:*) note=${row#note: } ;;
    stderr:*) check_case "$call" "$answer" "${row#stderr: }" "$note"; note="" ;;
    "") ;;
    *) fail "table row '$row' is none of call:, answer:, note:, stderr:" ;;
  esac
done <<'TABLE'
call: FindMultiColor 0 0 63 47 D9904A '6|6|00FFFF;9|9|00FFFF' 1.0
answer: 44|2
stderr: FindMultiColor: cmpColor '6|6|00FFFF;9|9|00FFFF' reads as '6|6|000000': group 1's color '00FFFF;9' ends at '|' and reads in decimal as 0, the color 000000 (black); the last group '9|00FFFF' has 2 of its 3 values and is left out; write each point as dx|dy|BBGGRR, joined by ','

call: FindMultiColor 0 0 63 47 D9904A '16 12 FFFFFF' 1.0
answer: 20|2
stderr: FindMultiColor: cmpColor '16 12 FFFFFF' reads as no point: the last group '16 12 FFFFFF' has 1 of its 3 values and is left out; write each point as dx|dy|BBGGRR, joined by ','

call: FindMultiColor 0 0 63 47 D9904A '16|12' 1.0
answer: 20|2
stderr: FindMultiColor: cmpColor '16|12' reads as no point: the last group '16|12' has 2 of its 3 values and is left out; write each point as dx|dy|BBGGRR, joined by ','

call: FindMultiColor 0 0 63 47 D9904A '6|6|00FFFF,9|9' 1.0
answer: -1|-1
stderr: FindMultiColor: cmpColor '6|6|00FFFF,9|9' reads as '6|6|00FFFF': the last group '9|9' has 2 of its 3 values and is left out; write each point as dx|dy|BBGGRR, joined by ','

call: FindMultiColorEx 0 0 63 47 D9904A '16,12,FFFFFF' 1.0 1
answer: -1|-1
stderr: FindMultiColorEx: cmpColor '16,12,FFFFFF' reads as '22|18|FFFFFF': group 1's dx '16' ends at ',' and reads in hexadecimal as 22; group 1's dy '12' ends at ',' and reads in hexadecimal as 18; write each point as dx|dy|BBGGRR, joined by ','

call: FindMutiColor 0 0 63 47 D9904A '16|1x|FFFFFF,0||D9904A' 1.0
answer: 20|13
stderr: FindMutiColor: cmpColor '16|1x|FFFFFF,0||D9904A' reads as '16|1|FFFFFF,0|0|D9904A': group 1's dy '1x' reads as 1; group 2's dy '' reads as 0; write each point as dx|dy|BBGGRR, joined by ','

call: FindMultiColor 0 0 63 47 D9904A '16|12|FFFFF,5|0|-000000,0|1|#4A90D9' 1.0
answer: -1|-1
stderr: FindMultiColor: cmpColor '16|12|FFFFF,5|0|-000000,0|1|#4A90D9' reads as '16|12|0FFFFF,5|0|000000,0|1|4A90D9': group 1's color 'FFFFF' reads as 0FFFFF; color text is six hexadecimal digits, BBGGRR; this has 5; group 2's color '-000000' reads as 000000 (black): -000000 is the number 0, so the point must be black; a point that must not be black cannot be asked for; group 3's color '#4A90D9' reads as 4A90D9 (BBGGRR); if it is #RRGGBB, as color pickers write it, did you mean D9904A?; write each point as dx|dy|BBGGRR, joined by ','

call: FindShape 0 0 63 47 '1|0|1,0|1|1,-1|0|0,0|-1|2' 1.0
answer: 20|2
stderr: FindShape: cmpColor '1|0|1,0|1|1,-1|0|0,0|-1|2' reads as '1|0|1,0|1|1,-1|0|0,0|-1|2': group 4's condition '2' reads as 2, a different color: a condition is 1 (the same color as the first point) or 0 (a different one); write each point as dx|dy|1 (the same color) or dx|dy|0 (a different one), joined by ','

call: FindShape 0 0 63 47 '1|0|1,0|1' 1.0
answer: 0|0
stderr: FindShape: cmpColor '1|0|1,0|1' reads as '1|0|1': the last group '0|1' has 2 of its 3 values and is left out; write each point as dx|dy|1 (the same color) or dx|dy|0 (a different one), joined by ','

call: FindColor 0 0 63 47 blue 0 1.0
answer: 0|0
stderr: FindColor: ptszColor 'blue' reads as 000000 (black); color text is six hexadecimal digits, BBGGRR: blue is FF0000

call: CountColor 0 0 63 47 Red 1.0
answer: 2537
stderr: CountColor: strColor 'Red' reads as 000000 (black); color text is six hexadecimal digits, BBGGRR: red is 0000FF

call: ColorToRGB blue
answer: 11 0 0
stderr: ColorToRGB: rgb 'blue' reads as 00000B; color text is six hexadecimal digits, BBGGRR: blue is FF0000

call: FindColor 0 0 63 47 D9904 0 1.0
answer: 0|0
stderr: FindColor: ptszColor 'D9904' reads as 000000 (black); color text is six hexadecimal digits, BBGGRR; this has 5

call: CountColor 0 0 63 47 D9904 1.0
answer: -1
stderr: CountColor: strColor 'D9904' reads as 0D9904; color text is six hexadecimal digits, BBGGRR; this has 5

call: ColorToHSL D9904
answer: 82 228 74
stderr: ColorToHSL: rgb 'D9904' reads as 0D9904; color text is six hexadecimal digits, BBGGRR; this has 5

call: FindColor 0 0 63 47 '#4A90D9' 0 1.0
answer: -1|-1
stderr: FindColor: ptszColor '#4A90D9' reads as 4A90D9 (BBGGRR); if it is #RRGGBB, as color pickers write it, did you mean D9904A?

call: CountColor 0 0 63 47 '#4A90D9' 1.0
answer: -1
stderr: CountColor: strColor '#4A90D9' reads as 4A90D9 (BBGGRR); if it is #RRGGBB, as color pickers write it, did you mean D9904A?

call: ColorToRGB '#4A90D9'
answer: 0 0 0
stderr: ColorToRGB: rgb '#4A90D9' reads as 000000 (black); if it is #RRGGBB, as color pickers write it, did you mean D9904A? As BBGGRR write 4A90D9.

call: FindColorBlock 0 0 63 47 D9904Ax 4 4 0 1.0
answer: -1|-1
stderr: FindColorBlock: ptszColor 'D9904Ax' reads as 99040A; color text is six hexadecimal digits, BBGGRR

call: CountBlockNum 0 0 63 47 2222CC00 1.0
answer: 0
stderr: CountBlockNum: ptszColor '2222CC00' reads as 22CC00; color text is six hexadecimal digits, BBGGRR; this has 8

call: FindMultiColor 0 0 63 47 -D9904A '' 1.0
answer: -1|-1
stderr: FindMultiColor: strColor '-D9904A' reads as 266FB6; color text is six hexadecimal digits, BBGGRR

call: FindColor 0 0 63 47 D9904A 0 90
answer: -1|-1
stderr: FindColor: fSimilarity '90' is above 1 and matches nothing; a similarity is a fraction from 0, the loosest, to 1.0, the exact color: did you mean 0.9?

call: CountColor 0 0 63 47 D9904A 95
answer: -1
stderr: CountColor: Similar '95' is above 1 and matches nothing; a similarity is a fraction from 0, the loosest, to 1.0, the exact color: did you mean 0.95?

call: CountColor 2 24 6 24 D9904A 1.005
answer: 1
stderr: CountColor: Similar '1.005' is above 1 and reads as tolerance 0, the exact color, as 1.0 does; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: GetBlockRange 52 2 54 3 00FF00 1.5
answer: -1,-1,-1,-1
stderr: GetBlockRange: fSimilarity '1.5' is above 1 and matches nothing; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindShape 0 0 63 47 '1|0|1' -0.5
answer: 0|0
stderr: FindShape: Similar '-0.5' is below 0 and reads as tolerance 150; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindColor 0 0 63 47 FFFFFF 0 -1
answer: 0|0
stderr: FindColor: fSimilarity '-1' is below 0 and accepts every color; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindColorBlock 0 0 63 47 D9904A 4 4 0 nan
answer: -1|-1
stderr: FindColorBlock: fSimilarity 'nan' is not a number and matches nothing; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindColor 63 47 0 0 D9904A 0 1.0
answer: -1|-1
stderr: FindColor: the rectangle 63 47 0 0 is reversed (right < left, bottom < top) and holds no pixel; write 0 0 63 47

call: FindColorBlock 0 47 63 0 D9904A 4 4 0 1.0
answer: -1|-1
stderr: FindColorBlock: the rectangle 0 47 63 0 is reversed (bottom < top) and holds no pixel; write 0 0 63 47

call: CountBlockNum 63 0 0 47 00FF00 1.0
answer: 0
stderr: CountBlockNum: the rectangle 63 0 0 47 is reversed (right < left) and holds no pixel; write 0 0 63 47

call: IsDisplayDead 10 10 0 0 100
answer: true
stderr: IsDisplayDead: the rectangle 10 10 0 0 is reversed (right < left, bottom < top) and holds no pixel; write 0 0 10 10

call: CountColor 10 10 -5 -5 000000 1.0
answer: 252
stderr: CountColor: the rectangle 10 10 -5 -5 is reversed (right < left, bottom < top): it is fitted to the screen before its corners are put in order and reads -5 -5 10 10, black off the screen; written in order, -5 -5 10 10, it reads 0 0 10 10

call: FindMultiColorEx 70 10 60 20 000000 '' 1.0 1
answer: 60|10
stderr: FindMultiColorEx: the rectangle 70 10 60 20 is reversed (right < left): it is fitted to the screen before its corners are put in order and reads 60 10 70 20, black off the screen; written in order, 60 10 70 20, it reads 60 10 64 20

call: FindColor 100 100 200 200 000000 0 1.0
answer: 100|100
stderr: FindColor: the rectangle 100 100 200 200 lies wholly off the 64 x 48 screen (0 0 63 47): each of its points reads a pixel of the screen's edge

call: GetBlockRange -30 -30 -10 -10 000000 1.0
answer: -30,-30,21,21
stderr: GetBlockRange: the rectangle -30 -30 -10 -10 lies wholly off the 64 x 48 screen (0 0 63 47): each of its points reads a pixel of the screen's edge

call: IsDisplayDead 64 0 100 47 100
answer: true
stderr: IsDisplayDead: the rectangle 64 0 100 47 lies wholly off the 64 x 48 screen (0 0 63 47): each of its points reads a pixel of the screen's edge

call: CountColor 100 100 200 200 000000 1.0
answer: 1961
stderr: CountColor: the rectangle 100 100 200 200 lies wholly off the 64 x 48 screen (0 0 63 47): it reads 64 48 100 100 there, black off the screen

call: FindShape -20 -20 -10 -10 '' 1.0
answer: -10|-10
stderr: FindShape: the rectangle -20 -20 -10 -10 lies wholly off the 64 x 48 screen (0 0 63 47): it reads -10 -10 0 0 there, black off the screen

call: FindImage 0 0 63 47 label.png 90 0
answer: -1|-1
stderr: FindImage: fSimilarity '90' is above 1 and matches nothing; a similarity is a fraction from 0, the loosest, to 1.0, the exact color: did you mean 0.9?

call: FindImageAll 0 0 63 47 label.png 1.005
answer: 35,13
stderr: FindImageAll: fSimilarity '1.005' is above 1 and reads as tolerance 0, the exact color, as 1.0 does; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindImage 0 0 63 47 label.png -1 0
answer: 20|2
stderr: FindImage: fSimilarity '-1' is below 0 and reads as tolerance 200; a similarity is a fraction from 0, the loosest, to 1.0, the exact color

call: FindImage 63 47 0 0 label.png 1.0 0
answer: -1|-1
note: FindImage: the picture 'label.png' (8 x 4) does not fit in the rectangle's part on the screen (the rectangle is reversed)
stderr: FindImage: the rectangle 63 47 0 0 is reversed (right < left, bottom < top) and holds no pixel; write 0 0 63 47

call: FindImageAll 100 0 200 47 label.png 1.0
answer: -1,-1
note: FindImageAll: the picture 'label.png' (8 x 4) does not fit in the rectangle's part on the screen (0 x 48)
stderr: FindImageAll: the rectangle 100 0 200 47 lies wholly off the 64 x 48 screen (0 0 63 47): it holds no place of the picture, which is searched only where the rectangle lies on the screen

call: FindImage 0 0 63 47 'label.png|*#FFFFFF' 1.0 0
answer: 35|13
stderr: FindImage: strImage 'label.png|*#FFFFFF' reads as a file's path as it stands, with no color left out; a color left out is '|*' and six hexadecimal digits, BBGGRR, at the end of the text; if it is #RRGGBB, as color pickers write it, did you mean |*FFFFFF?

call: FindImageAll 0 0 63 47 'label.png|*FFFFF' 1.0
answer: 35,13
stderr: FindImageAll: strImage 'label.png|*FFFFF' reads as a file's path as it stands, with no color left out; a color left out is '|*' and six hexadecimal digits, BBGGRR, at the end of the text; this has 5

call: FindImage 0 0 63 47 'label.png|*white' 1.0 0
answer: 35|13
stderr: FindImage: strImage 'label.png|*white' reads as a file's path as it stands, with no color left out; a color left out is '|*' and six hexadecimal digits, BBGGRR, at the end of the text: white is FFFFFF

call: FindImage 0 0 63 47 'label.png|* FFFFFF' 1.0 0
answer: 35|13
stderr: FindImage: strImage 'label.png|* FFFFFF' reads as a file's path as it stands, with no color left out; a color left out is '|*' and six hexadecimal digits, BBGGRR, at the end of the text, with nothing around them
TABLE

# A method's note on its failure answer is said after the answer; --strict
# makes it the call's error (the method has run).
got=$("$VESK_COLOR" "${S[@]}" FindImage 0 0 63 47 missing.png 1.0 0 2>"$CLI_TMP/err"); status=$?
[ "$status" -eq 0 ] && [ "$got" = "-1|-1" ] && grep -q "^vesk-color: FindImage: cannot read picture 'missing.png'" "$CLI_TMP/err" \
  || fail "missing picture -> '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")'"
got=$("$VESK_COLOR" --strict "${S[@]}" FindImage 0 0 63 47 missing.png 1.0 0 2>"$CLI_TMP/err"); status=$?
[ "$status" -eq 2 ] && [ -z "$got" ] && grep -q "^vesk-color: FindImage: cannot read picture 'missing.png'" "$CLI_TMP/err" \
  || fail "--strict missing picture -> '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")'"
got=$(printf 'FindImage 0 0 63 47 missing.png 1.0 0\nGetRGB 1 2 3\n' | "$VESK_COLOR" "${S[@]}" --strict --batch 2>"$CLI_TMP/err"); status=$?
[ "$status" -eq 1 ] && [[ $got == "error: FindImage: cannot read picture 'missing.png'"*$'\n030201' ]] && [ ! -s "$CLI_TMP/err" ] \
  || fail "batch --strict missing picture -> '$got' (exit $status), stderr '$(cat "$CLI_TMP/err")'"

# Two findings, two lines, in the order of the parameters; --strict says the
# first.
got=$("$VESK_COLOR" "${S[@]}" FindColor 10 10 0 0 '#4A90D9' 0 90 2>&1 >/dev/null)
[ "$(wc -l <<<"$got")" -eq 3 ] && grep -q "rectangle" <<<"$(head -1 <<<"$got")" \
  && grep -q "fSimilarity" <<<"$(tail -1 <<<"$got")" || fail "three findings: $got"
expect_fail 2 "FindColor: the rectangle 10 10 0 0 is reversed" --strict "${S[@]}" FindColor 10 10 0 0 '#4A90D9' 0 90

# What reads as written says nothing, --strict or not.
while IFS= read -r call; do
  [ -z "$call" ] && continue
  eval "set -- $call"
  "$VESK_COLOR" --strict "${S[@]}" "$@" >"$CLI_TMP/out" 2>"$CLI_TMP/err"; status=$?
  [ "$status" -eq 0 ] && [ ! -s "$CLI_TMP/err" ] || fail "$call (read as written) -> exit $status, stderr '$(cat "$CLI_TMP/err")'"
done <<'QUIET'
FindColor 0 0 63 47 D9904A 0 1.0
FindColor 0 0 63 47 d9904a 0 0.9
FindColor 0 0 63 47 0xD9904A 0 0
FindColor 0 0 63 47 ' D9904A' 0 1
FindColor 0 0 63 47 '#FFFFFF' 0 1.0
FindColor 0 0 9999 9999 000000 3 1.0
FindColor -5 -5 0 0 000000 0 1.0
FindColor 5 5 5 5 000000 0 1.0
CountColor 0 0 63 47 '#00FF00' 0.95
CountColor 10 10 0 0 0000FF 1.0
CountColor 62 46 9999 9999 000000 1.0
CountColor 0 0 63 47 ' 0XD9904A ' 0.5
ColorToRGB 0x3C14DC
ColorToHSL ' 3c14dc'
GetPixelColor 2147483647 2147483647 0
FindMultiColor 0 0 63 47 D9904A '16|12|FFFFFF,0|1|D9904A' 1.0
FindMultiColor 0 0 63 47 D9904A '6|3|-FFFFFF' 1.0
FindMultiColor 0 0 63 47 D9904A ' -4 | +2 |00ff00,0|0|0x000000,' 1.0
FindMultiColor 0 0 63 47 D9904A '' 1.0
FindMultiColor 0 0 63 47 D9904A '6|6|000000|9|9|00FFFF' 1.0
FindMultiColorEx 0 0 63 47 D9904A '16|12|FFFFFF' 1.0 0
FindShape 0 0 63 47 '1|0|1,0|1|1,-1|0|0,0|-1|0' 1.0
FindShape 0 0 63 47 '' 0
IsDisplayDead 0 0 63 47 100
GetRGB 300 0 -1
FindImage 0 0 63 47 label.png 0.9 3
FindImageAll 0 0 63 47 'label.png|*FFFFFF' 1
FindImage 0 0 9999 9999 label.png 1.0 0
QUIET

finish
