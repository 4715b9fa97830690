# Lattice screens of 4096 x 4096: one color everywhere but for dots of
# another repeating every 64 pixels both ways (or every 12), and patterns of
# every offset of a 64 x 64 or 128 x 128 window asking for the background
# (or, for FindShape, for the first point's color).
# Nearly every pixel passes the first color and, on average, half the groups
# before the one whose point is a dot: the inputs whose cost once grew with
# the candidates times the groups. Each answer is exact; the runs have the
# harness's time limit (a guard against a hang, not a measure).
source "$(dirname "$0")/lib.sh"

fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
limited=true
ldd "$VESK_COLOR" 2>/dev/null | grep -q 'lib[at]san' && limited=false
run() {  # OUT ERR ARGS... (stdin passed on)
  local out=$1 err=$2; shift 2
  if $limited; then
    (ulimit -v 1500000; exec timeout 120 "$VESK_COLOR" "$@") >"$out" 2>"$err"
  else
    timeout 300 "$VESK_COLOR" "$@" >"$out" 2>"$err"
  fi
}
lattice() {  # PERIOD [MISSING_X MISSING_Y]
  awk -v p="$1" -v mx="${2:--1}" -v my="${3:--1}" 'BEGIN {
    print "size 4096 4096"; print "fill 102030"
    for (y = 0; y < 4096; y += p) for (x = 0; x < 4096; x += p)
      if (x != mx || y != my) printf "pixel %d %d 405060\n", x, y }'
}
window() {  # SIDE [ASK]: every offset of a SIDE x SIDE window, row after row
  awk -v s="$1" -v a="${2:-102030}" 'BEGIN { for (i = 0; i < s * s; i++) printf "%s%d|%d|%s", (i ? "," : ""), i % s, int(i / s), a }'
}

# Every 64 pixels, the dot at 2560|3200 missing: the one 64 x 64 window of
# background is one whose dot that is, first at 2497|3137 from the top and
# last at 2560|3200 from the bottom (FindShape's window of points of the
# first point's color too); every 128 x 128 window holds a dot.
scene defect < <(lattice 64 2560 3200)
{
  printf 'FindMultiColor\t0\t0\t4095\t4095\t102030\t%s\t1.0\n' "$(window 64)"
  printf 'FindMultiColorEx\t0\t0\t4095\t4095\t102030\t%s\t1.0\t0\n' "$(window 64)"
  printf 'FindMultiColor\t0\t0\t4095\t4095\t102030\t%s\t1.0\n' "$(window 128)"
  printf 'FindShape\t0\t0\t4095\t4095\t%s\t1.0\n' "$(window 64 1)"
} >"$CLI_TMP/lattice.calls"
run "$CLI_TMP/lattice.out" "$CLI_TMP/lattice.err" --screen "$SCREEN" --batch <"$CLI_TMP/lattice.calls"
status=$?
want=$'2497|3137\n2560|3200\n-1|-1\n2497|3137'
[ $status -eq 0 ] || fail "lattice searches: exit $status, $(head -c 300 "$CLI_TMP/lattice.err")"
[ "$(cat "$CLI_TMP/lattice.out")" = "$want" ] || fail "lattice searches answered $(tr '\n' ' ' <"$CLI_TMP/lattice.out"), want $(echo "$want" | tr '\n' ' ')"

# No 128 x 128 window of background: the explanation names the candidate
# that came closest (where half the tests pass, in the window of the missing
# dot) and the similarity that finds the pattern.
printf 'FindMultiColor\t0\t0\t4095\t4095\t102030\t%s\t1.0\n' "$(window 128)" >"$CLI_TMP/explain.calls"
run "$CLI_TMP/explain.out" "$CLI_TMP/explain.err" --screen "$SCREEN" --explain --batch <"$CLI_TMP/explain.calls"
status=$?
want_err='line 1: FindMultiColor searched 0|0 to 4095|4095 at similarity 1 (tolerance 0)
line 1: closest: 2497|3137, where 8192 of 16385 tests pass in order
line 1:   first to fail: group 8192 (127|63|102030) at 2624|3200: color 405060, distance 144, fails (tolerance 0); holds at no similarity from 0 to 1
line 1: no similarity from 0 to 1 makes the whole pattern match in this rectangle'
[ $status -eq 0 ] && [ "$(cat "$CLI_TMP/explain.out")" = "-1|-1" ] || fail "lattice explanation: exit $status, answer $(cat "$CLI_TMP/explain.out")"
[ "$(cat "$CLI_TMP/explain.err")" = "$want_err" ] || fail "lattice explanation said: $(cat "$CLI_TMP/explain.err")"

# Every 12 pixels: a dot has 116,963 others to rule out with the 16,640
# offsets of radius 64, and no pattern within it tells them apart.
scene twelve < <(lattice 12)
run "$CLI_TMP/pattern.out" "$CLI_TMP/pattern.err" --screen "$SCREEN" pattern 2052 2052 --radius 64 --similarity 1
status=$?
want="pattern for 2052|2052 (color 405060) at similarity 1: 2 offset points, not unique: no pattern within radius 64 tells it from 108899 other place(s): 72|72 84|72 96|72 108|72 120|72 132|72 144|72 156|72 ..."
[ $status -eq 0 ] || fail "lattice pattern: exit $status, $(cat "$CLI_TMP/pattern.err")"
[ "$(head -1 "$CLI_TMP/pattern.out")" = "$want" ] || fail "lattice pattern said: $(head -1 "$CLI_TMP/pattern.out")"
grep -qx "check: FindMultiColorEx answers 72|72, another place of the pattern that comes first in forward order" "$CLI_TMP/pattern.out" ||
  fail "lattice pattern check: $(tail -1 "$CLI_TMP/pattern.out")"

finish
