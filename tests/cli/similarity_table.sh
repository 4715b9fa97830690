#!/usr/bin/env bash
# similarity_table.sh VESK_COLOR SCENE2PNG
#
# Prints the guide's table of what each similarity accepts, measured with
# vesk-color on a ramp picture: row 0 holds black with its red channel raised
# by 0..255 (color text 0000xx), row 1 black with all three channels raised by
# the same 0..255 (xxxxxx). For each similarity it asks:
#   - FindColor, walking the row from the right, for black: the first match is
#     the largest difference that still matches (the similarity falls as the
#     difference grows);
#   - CountColor for black: the count less one is the largest difference
#     that matches;
#   - FindShape with the shapes "t|0|1" and "t+1|0|1": each channel may
#     differ by t from the first point and not by t + 1;
#   - FindImage of a one-pixel black picture, walking each row from the
#     right: the largest difference that still matches, the same in one
#     channel (row 0) as in all three (row 1), or "?".
# "-" means that not even the exact color matches. test_guide.sh compares the
# table in docs/guide.md with this output.
set -euo pipefail
vc=${1:?usage: similarity_table.sh VESK_COLOR SCENE2PNG}
s2p=${2:?usage: similarity_table.sh VESK_COLOR SCENE2PNG}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
{
  echo "size 256 2"
  for d in $(seq 0 255); do
    printf 'pixel %d 0 0000%02X\npixel %d 1 %02X%02X%02X\n' "$d" "$d" "$d" "$d" "$d" "$d"
  done
} >"$dir/ramp.scene"
"$s2p" "$dir/ramp.scene" "$dir/ramp.png"
printf 'size 1 1\nfill 000000\n' >"$dir/black.scene"
"$s2p" "$dir/black.scene" "$dir/black.png"
# The warnings that the similarities outside 0..1 draw are no part of the table.
call() { "$vc" --screen "$dir/ramp.png" "$@" 2>/dev/null; }

# The largest difference that FindColor still accepts in row y, or "-".
region() {
  local at; at=$(call FindColor 0 "$2" 255 "$2" 000000 2 "$1")
  [ "$at" = "-1|-1" ] && echo "-" || echo "${at%|*}"
}
# The largest difference that CountColor still accepts in row y, or "-".
multi() {
  local n; n=$(call CountColor 0 "$2" 255 "$2" 000000 "$1")
  [ "$n" = "-1" ] && echo "-" || echo $((n - 1))
}
# The tolerance of FindShape on each channel, checked at t and t + 1.
shape() {
  local t=$1 s=$2
  [ "$t" = "-" ] && { [ "$(call FindShape 0 0 255 0 "1|0|1" "$s")" = "-1|-1" ] && echo "-" || echo "?"; return; }
  if [ "$(call FindShape 0 0 255 0 "$t|0|1" "$s")" = "0|0" ] &&
     [ "$(call FindShape 0 0 255 0 "$((t + 1))|0|1" "$s")" = "-1|-1" ]; then
    echo "$t"
  else
    echo "?"
  fi
}

# The largest difference in each channel that FindImage still accepts, or "-".
picture() {
  local one all
  one=$(call FindImage 0 0 255 0 "$dir/black.png" "$1" 2)
  all=$(call FindImage 0 1 255 1 "$dir/black.png" "$1" 2)
  [ "${one%|*}" = "${all%|*}" ] || { echo "?"; return; }
  [ "$all" = "-1|-1" ] && echo "-" || echo "${all%|*}"
}

echo "| similarity | FindColor family: one channel off by | FindColor family: each of the three off by | CountColor and FindMultiColor: one channel off by (the sum of the differences) | CountColor and FindMultiColor: each of the three off by | FindShape: each channel off by | FindImage and FindImageAll: each channel off by |"
echo "|---|---|---|---|---|---|---|"
for s in 1.0 0.99 0.95 0.9374 0.9373 0.93 0.92 0.91 0.9 0.85 0.8 0.75 0.7 0.6 0.5 0 90; do
  m=$(multi "$s" 0)
  echo "| $s | $(region "$s" 0) | $(region "$s" 1) | $m | $(multi "$s" 1) | $(shape "$m" "$s") | $(picture "$s") |"
done
