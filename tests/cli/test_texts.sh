# The description methods on the command line: the built-in texts printed as
# UTF-8, and the language file of --lang-file read and written as the plug-in
# does beside its DLL.
source "$(dirname "$0")/lib.sh"

dir=$CLI_TMP/texts
mkdir -p "$dir"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }   # UTF-8 text -> GBK bytes
crlf=$'\r\n'

# Built-in texts, no language file.
expect_out "颜色插件" Get_Plugin_Description ""
expect_out "" Get_Plugin_Interpret_Template ""
expect_out "分解颜色\$1的RGB值，保存到变量（\$2，\$3，\$4）中" Get_Plugin_Interpret_Template ColorToRGB
expect_out "把红绿蓝分量转化为颜色RGB值(R<10进制>,G<10进制>,B<10进制>)[返回16进制颜色]" get_plugin_description GetRGB
expect_out "检测屏幕颜色变化区域(区域左上角X坐标,区域左上角Y坐标,区域右下角X坐标,区域右下角Y坐标,需要等待的时间，单位是毫秒)[True是/Flase否]" Get_Plugin_Description IsDisplayDead
for name in colortorgb COLORTORGB FindMutiColor FindMutiColorEx NoSuchItem "ColorToRGB " $'\xff\xfe'; do
  expect_out "" Get_Plugin_Description "$name"
done
expect_fail 2 "wrong number of arguments" Get_Plugin_Description
expect_fail 2 "wrong number of arguments" Get_Plugin_Description a b

# Without --lang-file nothing is written, not even in the working folder.
mkdir -p "$dir/cwd"
(cd "$dir/cwd" && "$VESK_COLOR" Get_Plugin_Description "" >/dev/null)
[ -z "$(ls -A "$dir/cwd")" ] || fail "a file appeared without --lang-file: $(ls -A "$dir/cwd")"

# The first call creates the file with its entry; the second leaves it alone.
ini=$dir/plugin.ini
expect_out "颜色插件" --lang-file "$ini" Get_Plugin_Description ""
want="[language]${crlf}\"$(gbk 颜色插件)\"=\"$(gbk 颜色插件)\"${crlf}"
[ "$(cat "$ini"; echo .)" = "$want." ] || fail "new language file holds: $(od -c "$ini" | head -5)"
cp "$ini" "$dir/first.ini"
expect_out "颜色插件" --lang-file "$ini" Get_Plugin_Description ""
cmp -s "$ini" "$dir/first.ini" || fail "the second call changed the file"

# A translator's edits show on the next call.
edit() {  # value bytes
  printf '[language]\r\n"%s"=%s\r\n' "$(gbk 颜色插件)" "$1" >"$ini"
}
edit 'Color plug-in';            expect_out "Color plug-in" --lang-file "$ini" Get_Plugin_Description ""
edit '"Color plug-in"';          expect_out "Color plug-in" --lang-file "$ini" Get_Plugin_Description ""
edit "'Color plug-in'";          expect_out "Color plug-in" --lang-file "$ini" Get_Plugin_Description ""
edit $'a\xa1\xfeb';              expect_out "a=b" --lang-file "$ini" Get_Plugin_Description ""
edit "$(gbk 颜色插件二)";         expect_out "颜色插件二" --lang-file "$ini" Get_Plugin_Description ""
edit '';                         expect_out "颜色插件" --lang-file "$ini" Get_Plugin_Description ""
grep -qF "\"$(gbk 颜色插件)\"=\"$(gbk 颜色插件)\"" "$ini" || fail "an empty entry was not written back"

# A translation keyed by the method name alone is not found.
printf '[language]\nColorToRGB=by name\n' >"$ini"
expect_out "分解颜色\$1的RGB值，保存到变量（\$2，\$3，\$4）中" --lang-file "$ini" Get_Plugin_Interpret_Template ColorToRGB
grep -qF "ColorToRGB=by name" "$ini" || fail "the other entry was lost"

# Names without a row give the empty text and the two-quote entry.
for name in colortorgb FindMutiColor NoSuchItem "$(head -c 10000 /dev/zero | tr '\0' x)"; do
  rm -f "$ini"
  expect_out "" --lang-file "$ini" Get_Plugin_Description "$name"
  [ "$(cat "$ini"; echo .)" = "[language]${crlf}\"\"=\"\"${crlf}." ] || fail "file after '${name:0:20}': $(od -c "$ini" | head -3)"
done

# A translation longer than 4095 bytes comes back cut.
long=$(head -c 5000 /dev/zero | tr '\0' L)
printf '[language]\n""=%s\n' "$long" >"$ini"
out=$("$VESK_COLOR" --lang-file "$ini" Get_Plugin_Interpret_Template "")
[ "${#out}" -eq 4095 ] || fail "long translation gave ${#out} bytes"

# Files that cannot serve: the built-in text, exit status 0.
mkdir -p "$dir/folder.ini"
expect_out "颜色插件" --lang-file "$dir/folder.ini" Get_Plugin_Description ""
expect_out "颜色插件" --lang-file "$dir/missing/plugin.ini" Get_Plugin_Description ""
[ ! -e "$dir/missing" ] || fail "a missing folder was made"
mkfifo "$dir/fifo.ini"
out=$(timeout 10 "$VESK_COLOR" --lang-file "$dir/fifo.ini" Get_Plugin_Description ""); status=$?
[ "$status" -eq 0 ] && [ "$out" = "颜色插件" ] || fail "a FIFO as language file: exit $status, '$out'"
out=$(timeout 10 "$VESK_COLOR" --lang-file /dev/null Get_Plugin_Description ""); status=$?
[ "$status" -eq 0 ] && [ "$out" = "颜色插件" ] || fail "/dev/null as language file: exit $status, '$out'"
head -c 100000 /dev/urandom >"$dir/binary.ini"
expect_out "颜色插件" --lang-file "$dir/binary.ini" Get_Plugin_Description ""
expect_out "颜色插件" --lang-file "$dir/binary.ini" Get_Plugin_Description ""

# Batch mode: the same texts, one line each, the file shared by the calls.
rm -f "$ini"
got=$(printf 'Get_Plugin_Description\t\nGet_Plugin_Interpret_Template\tGetRGB\nget_plugin_description\tnope\n' |
      "$VESK_COLOR" --lang-file "$ini" --batch; echo .)
want=$'颜色插件\n合并RGB为（$1，$2，$3）的颜色\n\n.'
[ "$got" = "$want" ] || fail "batch gave: $got"
[ "$(grep -c '=' "$ini")" -eq 3 ] || fail "batch wrote: $(cat "$ini")"

finish
