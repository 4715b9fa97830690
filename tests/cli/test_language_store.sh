# The command-line language-file store under stress: a write that fails
# leaves the old file whole and is reported, a writer killed at any moment
# leaves the old file or the new one and no temporary file that outlives the
# next write, many writers at once lose no entry; a symbolic link is written
# through, and a UTF-16BE file stays UTF-16BE.
source "$(dirname "$0")/lib.sh"

dir=$CLI_TMP/store
mkdir -p "$dir"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# A file with another translator's section of `lines` lines before ours.
make_file() {  # path lines
  {
    printf '[other]\r\n'
    awk -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "k%d=value number %d of the other section\r\n", i, i }'
    printf '[language]\r\n"a"=b\r\n'
  } >"$1"
}
no_temp_files() {  # folder what
  local left
  left=$(find "$1" -name '.*.new' | head -3)
  [ -z "$left" ] || fail "$2: temporary files left: $left"
}

# 1. A write that fails (the file-size limit of the shell stands in for a
#    full disk): the text is answered, stderr says the file was not updated,
#    and the file is as it was.
ini=$dir/full.ini
make_file "$ini" 4000
cp "$ini" "$dir/full.orig"
got=$( (trap '' XFSZ; ulimit -f 64; "$VESK_COLOR" --lang-file "$ini" Get_Plugin_Description "") 2>"$dir/err"); status=$?
[ "$status" -eq 0 ] || fail "failed write: exit $status"
[ "$got" = "颜色插件" ] || fail "failed write: answered '$got'"
grep -qF "language file '$ini' was not updated" "$dir/err" || fail "failed write not reported: $(cat "$dir/err")"
cmp -s "$ini" "$dir/full.orig" || fail "failed write changed the file"
no_temp_files "$dir" "failed write"
# The same in a batch: one notice for the call that wrote, none for the rest.
printf 'Get_Plugin_Description\tGetRGB\nGetRGB\t1\t2\t3\n' |
  (trap '' XFSZ; ulimit -f 64; "$VESK_COLOR" --lang-file "$ini" --batch) >"$dir/out" 2>"$dir/err"
[ "$(grep -c 'was not updated' "$dir/err")" -eq 1 ] || fail "batch notices: $(cat "$dir/err")"
[ "$(sed -n 2p "$dir/out")" = "030201" ] || fail "batch answers: $(cat "$dir/out")"
cmp -s "$ini" "$dir/full.orig" || fail "failed batch write changed the file"
# A folder where no file can be made, and a file past the size limit.
expect_out "颜色插件" --lang-file "$dir/no/such/folder/plugin.ini" Get_Plugin_Description ""
"$VESK_COLOR" --lang-file "$dir/no/such/folder/plugin.ini" Get_Plugin_Description "" 2>&1 >/dev/null |
  grep -qF "was not updated" || fail "a missing folder is not reported"
[ -e "$dir/no" ] && fail "a missing folder was made"
# Past the limit, by a byte and by far (320 MB, under a memory limit that
# would not hold it): the built-in text, and the file as it was.
limited=true
ldd "$VESK_COLOR" 2>/dev/null | grep -q 'lib[at]san' && limited=false
for size in $((64 * 1024 * 1024 + 1)) $((320 * 1024 * 1024)); do
  rm -f "$dir/big.ini"
  { printf '[language]\r\n"%s"=translated\r\n' "$(gbk 颜色插件)"; } >"$dir/big.ini"
  truncate -s "$size" "$dir/big.ini"
  sum=$(md5sum <"$dir/big.ini")
  if $limited; then
    got=$( (ulimit -v 300000; exec timeout 60 "$VESK_COLOR" --lang-file "$dir/big.ini" Get_Plugin_Description "") 2>"$dir/err")
  else
    got=$(timeout 60 "$VESK_COLOR" --lang-file "$dir/big.ini" Get_Plugin_Description "" 2>"$dir/err")
  fi
  [ "$got" = "颜色插件" ] || fail "beside a file of $size bytes: answered '$got'"
  grep -qF "larger than 64 MiB" "$dir/err" || fail "a file of $size bytes is not reported: $(cat "$dir/err")"
  [ "$(md5sum <"$dir/big.ini")" = "$sum" ] || fail "the file of $size bytes changed"
done
rm -f "$dir/big.ini"

# 2. Permissions and the file's form survive the rewrite.
ini=$dir/mode.ini
make_file "$ini" 10
chmod 640 "$ini"
"$VESK_COLOR" --lang-file "$ini" Get_Plugin_Description "" >/dev/null
[ "$(stat -c %a "$ini")" = 640 ] || fail "the rewrite changed the permissions to $(stat -c %a "$ini")"
grep -aqF "\"$(gbk 颜色插件)\"=" "$ini" || fail "the entry was not written"

# 3. Killed at random moments: each time the file is the old one or the new
#    one, byte for byte.
ini=$dir/kill.ini
make_file "$ini" 120000   # about 6 MB
cp "$ini" "$dir/kill.old"
"$VESK_COLOR" --lang-file "$ini" Get_Plugin_Interpret_Template ColorToRGB >/dev/null
cp "$ini" "$dir/kill.new"
cmp -s "$dir/kill.old" "$dir/kill.new" && fail "the call wrote nothing"
olds=0 news=0
for round in $(seq 1 30); do
  cp "$dir/kill.old" "$ini"
  "$VESK_COLOR" --lang-file "$ini" Get_Plugin_Interpret_Template ColorToRGB >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  if cmp -s "$ini" "$dir/kill.old"; then olds=$((olds + 1))
  elif cmp -s "$ini" "$dir/kill.new"; then news=$((news + 1))
  else fail "round $round: the file is neither the old nor the new one ($(stat -c %s "$ini") bytes)"; break
  fi
  # A killed writer leaves at most its named temporary file, which the next
  # writer removes.
  left=$(find "$dir" -name '.kill.ini.*' ! -name '.kill.ini.lock' | wc -l)
  [ "$left" -le 1 ] || fail "round $round: $left temporary files beside the file"
done
echo "  killed writers: $olds left the old file, $news the new one"
cp "$dir/kill.old" "$ini"
"$VESK_COLOR" --lang-file "$ini" Get_Plugin_Interpret_Template ColorToRGB >/dev/null
cmp -s "$ini" "$dir/kill.new" || fail "the write after the killed ones"
no_temp_files "$dir" "after the killed writers"

# 4. Symbolic links: the file at the end of the link is replaced and the link
#    stays (also a link to a link, and a relative one); a link that leads
#    nowhere is an error that names it; a lock file that is a link is not
#    followed.
mkdir -p "$dir/real" "$dir/links"
make_file "$dir/real/target.ini" 3
ln -sf ../real/target.ini "$dir/links/one.ini"
ln -sf "$dir/links/one.ini" "$dir/links/two.ini"
for link in one two; do
  expect_out "把颜色RGB值转化为红绿蓝分量(16进制颜色)[R<10进制>,G<10进制>,B<10进制>]" \
    --lang-file "$dir/links/$link.ini" Get_Plugin_Description ColorToRGB
  [ -L "$dir/links/$link.ini" ] || fail "the link $link.ini was replaced by a file"
done
grep -aqF "\"$(gbk 把颜色RGB值转化为红绿蓝分量)" "$dir/real/target.ini" ||
  fail "the entry did not reach the link's target"
[ "$(grep -ac '^k[0-9]*=value number' "$dir/real/target.ini")" -eq 3 ] || fail "the target lost its lines"
[ -e "$dir/links/.one.ini.lock" ] && fail "the lock file was made beside the link, not the target"
ln -sf nowhere.ini "$dir/links/dangling.ini"
expect_out "颜色插件" --lang-file "$dir/links/dangling.ini" Get_Plugin_Description ""
grep -qF "language file '$dir/links/dangling.ini' was not updated: a symbolic link to 'nowhere.ini', which does not exist" "$CLI_TMP/err" ||
  fail "a dangling link: $(cat "$CLI_TMP/err")"
[ -e "$dir/links/nowhere.ini" ] && fail "a dangling link's target was made"
make_file "$dir/locked.ini" 1
cp "$dir/locked.ini" "$dir/locked.orig"
ln -sf "$dir/elsewhere" "$dir/.locked.ini.lock"
expect_out "颜色插件" --lang-file "$dir/locked.ini" Get_Plugin_Description ""
grep -qF "was not updated: cannot open its lock file" "$CLI_TMP/err" || fail "a linked lock file: $(cat "$CLI_TMP/err")"
[ -e "$dir/elsewhere" ] && fail "the link of the lock file was followed"
cmp -s "$dir/locked.ini" "$dir/locked.orig" || fail "a file whose lock file is a link was written"
# A temporary file that a killed writer left is removed by the next writer.
make_file "$dir/stale.ini" 1
echo stale >"$dir/.stale.ini.new"
expect_out "颜色插件" --lang-file "$dir/stale.ini" Get_Plugin_Description ""
no_temp_files "$dir" "a stale temporary file"

# 5. A UTF-16BE file (its mark FE FF) is read and written in its own form.
{ printf '\xfe\xff'; printf '[language]\r\n"%s"="Color plug-in"\r\n' "$(gbk 颜色插件)" | iconv -f GBK -t UTF-16BE; } >"$dir/be.ini"
expect_out "Color plug-in" --lang-file "$dir/be.ini" Get_Plugin_Description ""
expect_out "把颜色RGB值转化为红绿蓝分量(16进制颜色)[R<10进制>,G<10进制>,B<10进制>]" --lang-file "$dir/be.ini" Get_Plugin_Description ColorToRGB
[ "$(head -c 2 "$dir/be.ini" | od -An -tx1 | tr -d ' ')" = feff ] || fail "the UTF-16BE file lost its mark"
tail -c +3 "$dir/be.ini" | iconv -f UTF-16BE -t UTF-8 >"$dir/be.txt" 2>/dev/null || fail "the UTF-16BE file holds bytes that are no UTF-16BE"
grep -qF '"把颜色RGB值转化为红绿蓝分量(16进制颜色)[R<10进制>,G<10进制>,B<10进制>]"=' "$dir/be.txt" ||
  fail "the new entry is not in the UTF-16BE file: $(cat "$dir/be.txt")"
expect_out "Color plug-in" --lang-file "$dir/be.ini" Get_Plugin_Description ""

# 6. Many writers at once: every entry is there once, the other section whole.
calls=(Get_Plugin_Description:x)
for name in "" ColorToRGB GetRGB ColorToHSL CountColor FindMultiColor FindMultiColorEx FindShape \
            GetPixelColor FindColor FindColorBlock CountBlockNum GetBlockRange IsDisplayDead; do
  calls+=("Get_Plugin_Description:$name")
  [ -n "$name" ] && calls+=("Get_Plugin_Interpret_Template:$name")
done
for start in small large; do
  for round in 1 2 3; do
    ini=$dir/many_$start.ini
    if [ $start = small ]; then printf '[language]\r\n' >"$ini"; else make_file "$ini" 200000; fi
    pids=()
    for call in "${calls[@]}"; do
      "$VESK_COLOR" --lang-file "$ini" "${call%%:*}" "${call#*:}" >/dev/null 2>>"$dir/err_many" &
      pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || fail "$start round $round: a writer failed: $(tail -1 "$dir/err_many")"; done
    entries=$(grep -ac '^"' "$ini")
    dupes=$(grep -a '^"' "$ini" | sort | uniq -d | wc -l)
    want=${#calls[@]}
    [ $start = large ] && want=$((want + 1))   # "a"=b was there before
    [ "$entries" -eq "$want" ] || fail "$start round $round: $entries entries, want $want"
    [ "$dupes" -eq 0 ] || fail "$start round $round: $dupes entries twice"
    if [ $start = large ]; then
      [ "$(grep -ac '^k[0-9]*=value number' "$ini")" -eq 200000 ] || fail "$start round $round: the other section lost lines"
    fi
    no_temp_files "$dir" "$start round $round"
  done
done
rm -f "$dir/err_many"

finish
