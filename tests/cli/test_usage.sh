# How vesk-color reads its own command line: options wherever a user puts
# them, --help, help METHOD, --version, the exact message and status of every
# bad invocation, and --batch's echoed lines, space-split lines and status.
source "$(dirname "$0")/lib.sh"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

scene shot <<'SCENE'
size 20 10
fill FFFFFF
pixel 3 4 0000FF
SCENE

# Options before the method, after its name, between or after its arguments,
# and in the --name=value form; "--" ends them.
expect_out "3|4" --screen "$SCREEN" FindColor 0 0 19 9 0000FF 0 1.0
expect_out "3|4" FindColor --screen "$SCREEN" 0 0 19 9 0000FF 0 1.0
expect_out "3|4" FindColor 0 0 19 9 --screen "$SCREEN" 0000FF 0 1.0
expect_out "3|4" FindColor 0 0 19 9 0000FF 0 1.0 --screen "$SCREEN"
expect_out "3|4" --screen="$SCREEN" FindColor 0 0 19 9 0000FF 0 1.0
expect_out "" -- Get_Plugin_Description --screen

# Every bad invocation: exit status 2 and exactly this line on stderr.
# Fields: the line wanted on stderr, then the arguments (as shell words).
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$VESK_COLOR" "$@" >"$CLI_TMP/out" 2>"$CLI_TMP/err"; status=$?
  got=$(cat "$CLI_TMP/err")
  if [ "$status" -ne 2 ] || [ "$got" != "vesk-color: $want" ] || [ -s "$CLI_TMP/out" ]; then
    fail "vesk-color $args -> exit $status, stderr '$got', stdout '$(cat "$CLI_TMP/out")'; want exit 2 and 'vesk-color: $want'"
  fi
done <<TABLE
unknown option '--scren' (did you mean --screen?); vesk-color --help lists the options|--scren x.png FindColor 0 0 1 1 FF 0 1.0
unknown option '--scren' (did you mean --screen?); vesk-color --help lists the options|FindColor --scren x.png 0 0 1 1 FF 0 1.0
option --screen needs a value: --screen IMAGE|GetRGB 1 2 3 --screen
option --screen needs a value: --screen IMAGE|--screen= GetRGB 1 2 3
option --batch takes no value|--batch=yes
option --screen is given twice; give it once|--screen $SCREEN --screen $SCREEN GetRGB 1 2 3
option --screen is given twice; give it once|--screen=$SCREEN FindColor 0 0 1 1 FF 0 1.0 --screen other.png
option --display is given twice; give it once|--display :1 --display :2 GetPixelColor 0 0 0
option --lang-file is given twice; give it once|--lang-file a.ini GetRGB 1 2 3 --lang-file=b.ini
--screen and --display both name the screen; give one of them|--screen $SCREEN --display :1 GetPixelColor 0 0 0
--screen and --display both name the screen; give one of them|GetPixelColor 0 0 0 --display=:1 --screen $SCREEN
no method named; vesk-color --help lists the methods|--screen $SCREEN
unknown method 'FindColour' (did you mean FindColor?); vesk-color --help lists the methods|FindColour 0 0 1 1 FF 0 1.0
unknown method 'FindColour' (did you mean FindColor?); vesk-color --help lists the methods|help FindColour
unknown method 'findmulticolourex' (did you mean FindMultiColorEx?); vesk-color --help lists the methods|findmulticolourex
unknown method 'hlep' (did you mean help?); vesk-color --help lists the methods|hlep FindColor
unknown method 'Paint'; vesk-color --help lists the methods|Paint 1 2
unknown option '--lang' (did you mean --lang-file?); vesk-color --help lists the options|--lang x.ini GetRGB 1 2 3
unknown option '--frobnicate'; vesk-color --help lists the options|--frobnicate GetRGB 1 2 3
unknown option '--vresion' (did you mean --version?); vesk-color --help lists the options|--vresion
unknown method 'Get'; vesk-color --help lists the methods|Get 1 2 3
help takes one method name, not 2 words|help FindColor GetRGB
--batch reads its calls from stdin; 'GetRGB' stands where no word goes|--batch GetRGB 1 2 3
GetRGB: wrong number of arguments: 2 given, 3 expected: GetRGB R G B|GetRGB 1 2
GetRGB: wrong number of arguments: 4 given, 3 expected: GetRGB R G B|GetRGB 1 2 3 4
ColorToRGB: wrong number of arguments: 0 given, 1 expected: ColorToRGB rgb|ColorToRGB
ColorToHSL: wrong number of arguments: 2 given, 1 expected: ColorToHSL rgb|ColorToHSL FF 00
FindColor: wrong number of arguments: 6 given, 7 expected: FindColor nLeft nTop nRight nBottom ptszColor nDirect fSimilarity|--screen $SCREEN FindColor 0 0 19 9 0000FF 0
GetRGB: argument 2 (G, int) does not convert: 'x' is not a 32-bit decimal integer|GetRGB 1 x 3
GetRGB: argument 3 (B, int) does not convert: '2147483648' is not a 32-bit decimal integer|GetRGB 1 2 2147483648
GetRGB: argument 1 (R, int) does not convert: '0x10' is not a 32-bit decimal integer|GetRGB 0x10 2 3
GetRGB: argument 1 (R, int) does not convert: '' is not a 32-bit decimal integer|GetRGB '' 2 3
FindColor: argument 7 (fSimilarity, float) does not convert: '0,9' is not a number|--screen $SCREEN FindColor 0 0 19 9 0000FF 0 0,9
FindColor: argument 6 (nDirect, int) does not convert: 'up' is not a 32-bit decimal integer|--screen $SCREEN FindColor 0 0 19 9 0000FF up 0.9
IsDisplayDead: argument 5 (nWaitTime, int) does not convert: '1.5' is not a 32-bit decimal integer|--screen $SCREEN IsDisplayDead 0 0 1 1 1.5
FindColor needs a screen: give --screen IMAGE, or --display NAME (DISPLAY is not set)|FindColor 0 0 10 10 FFFFFF 0 1.0
TABLE

# --help lists every method with its typed parameters and what it answers.
help=$("$VESK_COLOR" --help); status=$?
[ "$status" -eq 0 ] || fail "--help exit $status"
for line in \
  "  FindColor nLeft:int nTop:int nRight:int nBottom:int ptszColor:text nDirect:int fSimilarity:float" \
  "  ColorToRGB rgb:text" "  GetRGB R:int G:int B:int" \
  "  IsDisplayDead nLeft:int nTop:int nRight:int nBottom:int nWaitTime:int" \
  "  --screen IMAGE       an image file (BMP, PNG or JPEG) as the screen: its size, its pixels"; do
  grep -qxF -- "$line" <<<"$help" || fail "--help lacks '$line'"
done
# The methods of the table ($VESK_METHODS, written by the build from it), in
# their order: the 17 that scripts know, and any added after them.
table=$(grep -v '^#' "$VESK_METHODS" | cut -f2)
[ "$(wc -l <<<"$table")" -ge 17 ] || fail "the table lists $(wc -l <<<"$table") methods"
listed=$(grep '^  [A-Z][A-Za-z_]* ' <<<"$help" | awk '{print $1}')
[ "$listed" = "$table" ] || fail "--help lists the methods $(echo $listed), not those of the table"
[ "$("$VESK_COLOR" -h)" = "$help" ] || fail "-h differs from --help"
[ "$("$VESK_COLOR" help)" = "$help" ] || fail "help differs from --help"

# help METHOD in any of its forms shows the one method; every example that
# it shows gives the answer it shows, on the guide's picture.
one=$("$VESK_COLOR" help findcolor)
[ "$("$VESK_COLOR" --help FindColor)" = "$one" ] || fail "--help FindColor differs from help findcolor"
[ "$("$VESK_COLOR" FindColor --help)" = "$one" ] || fail "FindColor --help differs from help findcolor"
grep -qxF "FindColor nLeft:int nTop:int nRight:int nBottom:int ptszColor:text nDirect:int fSimilarity:float" <<<"$one" \
  || fail "help FindColor: no signature line: $one"
grep -qxF "    nDirect       int    the corner the walk starts from: 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right" <<<"$one" \
  || fail "help FindColor: no line for nDirect: $one"
grep -qF 'points dx|dy|1 (same color' <<<"$("$VESK_COLOR" help FindShape)" || fail "help FindShape: cmpColor is not told as a shape"
# FindShape's tolerance holds for each channel apart; the multi-point
# searches' for the sum of the differences.
grep -qxF "    Similar       float  1.0 exact; else a tolerance of (1 - Similar) x 100 on each channel's difference apart, not on their sum" \
  <<<"$("$VESK_COLOR" help FindShape)" || fail "help FindShape: Similar is not told as a tolerance of each channel"
grep -qF "on the sum of the channel differences" <<<"$("$VESK_COLOR" help FindMultiColor)" ||
  fail "help FindMultiColor: Similar is not told as a tolerance of the sum"
# A screen method says where it reads the screen; this build has the live X11
# display beside --screen.
grep -qxF "  reads the screen: the live one (--display NAME, else DISPLAY), or --screen IMAGE" <<<"$one" \
  || fail "help FindColor: no line on the screen it reads: $one"
! grep -q "reads the screen" <<<"$("$VESK_COLOR" help GetRGB)" || fail "help GetRGB says it reads the screen"
guide=$(cd "$(dirname "$0")/../.." && pwd)/docs/examples
# The guide's pictures (screen.png and those its examples search for).
mkdir -p "$CLI_TMP/help"
for scene in "$guide"/*.scene; do
  "$SCENE2PNG" "$scene" "$CLI_TMP/help/$(basename "${scene%.scene}").png" || fail "guide picture $scene"
done
for name in $table; do
  text=$("$VESK_COLOR" help "$name")
  cmd=$(grep -A1 '^  example' <<<"$text" | sed -n 2p | sed 's/^    \$ vesk-color //')
  want=$(grep -A2 '^  example' <<<"$text" | sed -n 3p | sed 's/^    //')
  [ -n "$cmd" ] || { fail "help $name shows no example"; continue; }
  eval "set -- $cmd"
  got=$(cd "$CLI_TMP/help" && "$VESK_COLOR" "$@" 2>&1)
  [ "$got" = "$want" ] || fail "help $name: example '$cmd' gives '$got', shows '$want'"
  # Every parameter is told what it takes.
  params=$(sed -n '/^  parameters:$/,/^  example/p' <<<"$text" | grep '^    ')
  while read -r pname ptype note; do
    [ -n "$note" ] || fail "help $name: parameter $pname ($ptype) has no note"
  done <<<"$params"
  # The section it points to is a heading of the guide.
  anchor=$(sed -n 's/^  more: docs\/guide.md#//p' <<<"$text")
  slugs=$(sed -n 's/^## //p' "$guide/../guide.md" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 -]//g; s/ /-/g')
  grep -qxF -- "$anchor" <<<"$slugs" || fail "help $name points to '#$anchor', which is no heading of the guide"
done

# --version, and -V where a method name would stand.
"$VESK_COLOR" --version | grep -qE '^vesk-color [0-9]+\.[0-9]+\.[0-9]+$' || fail "--version: $("$VESK_COLOR" --version)"
[ "$("$VESK_COLOR" -V)" = "$("$VESK_COLOR" --version)" ] || fail "-V: '$("$VESK_COLOR" -V 2>&1)'"
[ "$("$VESK_COLOR" --screen "$SCREEN" -V)" = "$("$VESK_COLOR" --version)" ] || fail "--screen X -V: '$("$VESK_COLOR" --screen "$SCREEN" -V 2>&1)'"

# A bare vesk-color: the short usage on stderr, nothing on stdout, status 2.
"$VESK_COLOR" >"$CLI_TMP/out" 2>"$CLI_TMP/err"; status=$?
{ [ "$status" -eq 2 ] && [ ! -s "$CLI_TMP/out" ] &&
  [ "$(head -n 1 "$CLI_TMP/err")" = "usage: vesk-color [OPTION ...] METHOD [ARG ...]    call one method, print its answer" ] &&
  [ "$(tail -n 1 "$CLI_TMP/err")" = "vesk-color --help lists the options, the commands and the methods." ]; } ||
  fail "bare vesk-color: exit $status, stdout '$(cat "$CLI_TMP/out")', stderr '$(cat "$CLI_TMP/err")'"

# --batch: '#' and blank lines echoed, TAB or space fields, status 1 on an error line.
input=$'# colors\nGetRGB 1 2 3\n\n   \nGetRGB\t1\t2\t3\n  GetRGB   4  5 6  \nColorToRGB FF\n#end'
want=$'# colors\n030201\n\n   \n030201\n060504\n255 0 0\n#end'
got=$(printf '%s\n' "$input" | "$VESK_COLOR" --batch); status=$?
[ "$got" = "$want" ] || fail "batch gave: $got"
[ "$status" -eq 0 ] || fail "batch without errors: exit $status"
got=$(printf 'GetRGB 1 2\nGetRGB 1 2 3\nhelp GetRGB\n' | "$VESK_COLOR" --batch); status=$?
[ "$got" = $'error: GetRGB: wrong number of arguments: 2 given, 3 expected: GetRGB R G B\n030201\nerror: \'help\' is a command of its own; a batch line calls a method' ] || fail "batch with an error gave: $got"
[ "$status" -eq 1 ] || fail "batch with an error line: exit $status, want 1"
# A TAB line keeps its spaces and empty fields: the text argument " " is a field.
got=$(printf 'Get_Plugin_Description\t \n' | "$VESK_COLOR" --batch); status=$?
[ "$got" = "" ] && [ "$status" -eq 0 ] || fail "batch TAB line with a space field: '$got' exit $status"

finish
