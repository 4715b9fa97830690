# Multi-point patterns of 10,000 groups on a whole 1920 x 1080 screen of one
# color, every group holding but the last: the cost no longer grows with the
# pattern's length times the area. Each call answers under a memory limit and
# a time limit (a guard against a hang, not a measure).
source "$(dirname "$0")/lib.sh"

fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
limited=true
ldd "$VESK_COLOR" 2>/dev/null | grep -q 'lib[at]san' && limited=false

scene uniform <<'SCENE'
size 1920 1080
fill 102030
SCENE

# 10,000 groups of distinct offsets within 100 x 100, then a last group.
groups() {  # VALUE_THAT_HOLDS LAST_GROUP
  awk -v v="$1" -v last="$2" 'BEGIN { for (i = 0; i < 10000; i++) printf "%d|%d|%s,", i % 100, int(i / 100), v; printf "%s", last }'
}
{
  printf 'FindMultiColor\t0\t0\t1919\t1079\t102030\t%s\t1.0\n' "$(groups 102030 '1|1|-102030')"
  printf 'FindMultiColorEx\t0\t0\t1919\t1079\t102030\t%s\t1.0\t0\n' "$(groups 102030 '1|1|-102030')"
  printf 'FindShape\t0\t0\t1919\t1079\t%s\t1.0\n' "$(groups 1 '1|1|0')"
  # The same patterns with a last group that holds too: found at the first
  # point, in scan order, whose offsets all lie inside.
  printf 'FindMultiColor\t0\t0\t1919\t1079\t102030\t%s\t1.0\n' "$(groups 102030 '1|1|102030')"
  printf 'FindMultiColorEx\t0\t0\t1919\t1079\t102030\t%s\t1.0\t0\n' "$(groups 102030 '1|1|102030')"
  printf 'FindShape\t0\t0\t1919\t1079\t%s\t1.0\n' "$(groups 1 '1|1|1')"
  # Every group the same one, 10,000 times over.
  printf 'FindShape\t0\t0\t1919\t1079\t%s\t1.0\n' "$(awk 'BEGIN { for (i = 0; i < 10000; i++) printf "3|2|1,"; printf "3|2|0" }')"
} >"$CLI_TMP/long.calls"
if $limited; then
  (ulimit -v 400000; exec timeout 120 "$VESK_COLOR" --screen "$SCREEN" --batch) <"$CLI_TMP/long.calls" >"$CLI_TMP/long.out" 2>"$CLI_TMP/long.err"
else
  timeout 120 "$VESK_COLOR" --screen "$SCREEN" --batch <"$CLI_TMP/long.calls" >"$CLI_TMP/long.out" 2>"$CLI_TMP/long.err"
fi
status=$?
# Backward, the last point from which every offset index lies inside the
# snapshot: an offset past the right edge reads on into the next row.
want=$'-1|-1\n-1|-1\n-1|-1\n0|0\n1820|980\n0|0\n-1|-1'
[ $status -eq 0 ] || fail "long patterns: exit $status, $(cat "$CLI_TMP/long.err")"
[ "$(cat "$CLI_TMP/long.out")" = "$want" ] || fail "long patterns answered $(tr '\n' ' ' <"$CLI_TMP/long.out"), want $(echo "$want" | tr '\n' ' ')"

finish
