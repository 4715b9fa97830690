# Screen image files: each layout read gives its known pixels, and each bad
# file (tests/cli/images, made by make_images.py) gives a clear error, exit 2,
# under a memory limit and a time limit: a header cannot make the tool take
# more than the pixels the file really holds, and a file cut short is no
# image with black rows.
source "$(dirname "$0")/lib.sh"

images=$(cd "$(dirname "$0")/images" && pwd)
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

# Every layout of the good files: top row 0000FF 00FF00 FF0000 FFFFFF,
# bottom row 000000 808080 123456 FEDCBA.
exact="0000FF 00FF00 FF0000 FFFFFF 000000 808080 123456 FEDCBA"
for f in good24.bmp good32_top_down.bmp good8_palette.bmp good.png good16_565.bmp; do
  want=$exact
  # Five and six bits a channel, scaled back to eight.
  [ $f = good16_565.bmp ] && want="0000FF 00FF00 FF0000 FFFFFF 000000 848284 103552 FFDFBD"
  got=$(printf 'GetPixelColor %s 0\n' "0 0" "1 0" "2 0" "3 0" "0 1" "1 1" "2 1" "3 1" |
        run_limited --screen "$images/$f" --batch | tr '\n' ' ')
  [ "$got" = "$want " ] || fail "$f reads '$got', want '$want'"
done
expect_out "000000" --screen "$images/good24.bmp" GetPixelColor 4 0 0   # outside: black
# The JPEG: left half red, right half blue, near enough after compression.
expect_out "64" --screen "$images/good.jpg" CountColor 0 0 7 7 0000FF 0.8
expect_out "64" --screen "$images/good.jpg" CountColor 8 0 15 7 FF0000 0.8
# A progressive JPEG of 64 scans, every pixel 808080.
expect_out "64" --screen "$images/progressive.jpg" CountColor 0 0 7 7 808080 1.0

# The bad files: each one's error names the file and the reason.
bad_cases=(
  "huge_sides.bmp|more than the 16384 a side"
  "one_column.bmp|1 x 16777216 pixels, more than the 16384 a side"
  "truncated.bmp|truncated: its header says 1920 x 1080 pixels"
  "offset_past_end.bmp|truncated"
  "huge_sides.png|20000 x 20000 pixels, more than the 16384 a side"
  "truncated.png|truncated"
  "no_end.png|truncated: the file ends before its end chunk"
  "sparse.png|16000 x 16000 pixels, which"
  "truncated.jpg|truncated"
  "sparse.jpg|16000 x 16000 pixels, which"
  "half_with_end.jpg|corrupt JPEG data (Corrupt JPEG data: premature end of data segment)"
  "progressive_scans.jpg|its scans walk its blocks more than 64 times"
  "progressive_repeated.jpg|its scans walk its blocks more than 64 times"
  "progressive_chroma_scans.jpg|more than 500 scans"
  "progressive_bogus.jpg|corrupt JPEG data (Inconsistent progression sequence"
  "rle8.bmp|a compressed BMP (compression 1) is not read"
  "masks_zero.bmp|its color masks (red, green, blue 00000000, 00000000, 00000000) are not each one run of bits within its 32-bit pixels"
  "masks_gap.bmp|its color masks (red, green, blue 00FF0000, 0000F0F0, 000000FF)"
  "masks_past.bmp|its color masks (red, green, blue 00F80000, 000007E0, 0000001F) are not each one run of bits within its 16-bit pixels"
  "crc_data.png|the CRC of its IDAT chunk at byte 33 is wrong"
  "deflate_distance.png|corrupt image data (invalid distance too far back)"
  "more_rows.png|more image data than the rows its header says 4 x 2"
)
$limited && bad_cases+=("max_sides.png|out of memory for its 16384 x 16384 pixels")
for c in "${bad_cases[@]}"; do
  f=${c%%|*} part=${c#*|}
  run_limited --screen "$images/$f" FindColor 0 0 100 100 000000 0 1.0 >"$CLI_TMP/out" 2>"$CLI_TMP/err"
  status=$?
  if [ $status -ne 2 ] || ! grep -qF "cannot read screen image '$images/$f': " "$CLI_TMP/err" ||
     ! grep -qF -- "$part" "$CLI_TMP/err" ||
     ! grep -qF "(BMP, PNG and JPEG files are read)" "$CLI_TMP/err" || [ -s "$CLI_TMP/out" ]; then
    fail "$f: exit $status, stdout '$(cat "$CLI_TMP/out")', stderr '$(cat "$CLI_TMP/err")', want exit 2 with '$part'"
  fi
done

# What is no regular file is not opened: a FIFO without a writer (which
# would block a read for ever), a folder, an empty file, text.
mkfifo "$CLI_TMP/screen.fifo"
mkdir -p "$CLI_TMP/screen_folder"
: >"$CLI_TMP/empty.png"
echo "not a picture" >"$CLI_TMP/text.png"
for c in "screen.fifo|not a regular file" "screen_folder|not a regular file" \
         "empty.png|the file is empty" "text.png|not an image file of a format read" \
         "missing.bmp|No such file or directory"; do
  f=${c%%|*} part=${c#*|}
  run_limited --screen "$CLI_TMP/$f" GetPixelColor 0 0 0 >/dev/null 2>"$CLI_TMP/err"
  status=$?
  [ $status -eq 2 ] && grep -qF "'$CLI_TMP/$f': $part" "$CLI_TMP/err" ||
    fail "$f: exit $status, stderr '$(cat "$CLI_TMP/err")', want exit 2 with '$part'"
done

finish
