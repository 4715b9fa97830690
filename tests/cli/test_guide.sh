# Runs every example of docs/guide.md, so that the guide cannot drift from
# the code.
#
# How the guide's examples are written:
#   - Only fenced blocks whose info string is exactly "console" are run
#     (```console ... ```); other blocks (vb, js, ini, text, sh) are not.
#   - In such a block a line "$ COMMAND" is a command, run by bash; the lines
#     after it, up to the next "$ " line or the end of the block, are what it
#     prints, stdout and stderr together, exactly. A command followed by no
#     line prints nothing.
#   - Each block runs in a fresh folder that holds every file of docs/examples
#     and, for each picture docs/examples/NAME.scene, NAME.png drawn by
#     scene2png; vesk-color and scene2png are on the PATH. The commands of one
#     block run one after another in one shell, so a later command sees the
#     files an earlier one wrote, and "echo $?" shows the exit status of the
#     command before it.
#   - Every link to "#section" (in the guide, and to docs/guide.md#section
#     in the README) must name a heading of the guide.
#   - The similarity table between the lines "<!-- similarity table -->" and
#     "<!-- end of similarity table -->" must be what similarity_table.sh
#     prints.
# A failure names the guide's line of the command.
source "$(dirname "$0")/lib.sh"
top=$(cd "$(dirname "$0")/../.." && pwd)
guide=$top/docs/guide.md
work=$CLI_TMP/guide
mkdir -p "$work/bin" "$work/pictures"
ln -sf "$VESK_COLOR" "$work/bin/vesk-color"
ln -sf "$SCENE2PNG" "$work/bin/scene2png"
fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }

for scene in "$top"/docs/examples/*.scene; do
  "$SCENE2PNG" "$scene" "$work/pictures/$(basename "${scene%.scene}").png" || fail "cannot draw $scene"
done

# Split the guide into one script per block (blocks/N.sh) with the expected
# output of each command beside it (blocks/N.K.want, its guide line in N.K.line).
mkdir -p "$work/blocks"
awk -v dir="$work/blocks" '
  function flush_want() { if (k > 0) close(want) }
  /^```console[ \t]*$/ && !inblock { inblock = 1; ++n; k = 0; script = dir "/" n ".sh"; printf "" > script; next }
  /^```/ && inblock { flush_want(); close(script); inblock = 0; next }
  inblock && /^\$ / {
    flush_want(); ++k
    want = dir "/" n "." k ".want"; printf "" > want
    print NR > (dir "/" n "." k ".line"); close(dir "/" n "." k ".line")
    print substr($0, 3) > (dir "/" n "." k ".cmd"); close(dir "/" n "." k ".cmd")
    printf "{ %s\n} >\"$out/%d.%d.got\" 2>&1\n", substr($0, 3), n, k >> script
    next
  }
  inblock && k > 0 { print >> want }
' "$guide"

blocks=$(ls "$work/blocks"/*.sh 2>/dev/null | wc -l)
[ "$blocks" -gt 0 ] || fail "no console block in $guide"
for script in "$work/blocks"/*.sh; do
  n=$(basename "$script" .sh)
  run=$work/run.$n
  mkdir -p "$run"
  cp "$top"/docs/examples/* "$work"/pictures/* "$run"/
  (cd "$run" && PATH="$work/bin:$PATH" out="$work/blocks" bash "$script") </dev/null
  for want in "$work/blocks/$n".*.want; do
    [ -e "$want" ] || continue
    got=${want%.want}.got
    if ! cmp -s "$want" "$got"; then
      line=$(cat "${want%.want}.line")
      fail "docs/guide.md:$line: $(sed -n "${line}p" "$guide")"
      diff "$want" "$got" | sed 's/^/      /'
    fi
  done
done

# The same calls pasted into a batch file, as the guide writes them (quotes
# and all), give the same answers line for line: every command that is one
# call of a method, with no option but --screen screen.png (those with it in
# one batch, those without in another), no pipe and no redirection, run
# where the files that the blocks wrote lie. Its
# answer is the line of its output that is not vesk-color's own; a call
# that shows only "vesk-color: MESSAGE" answers "error: MESSAGE"; each
# warning it shows comes with the line's number.
methods=$(grep -v '^#' "$VESK_METHODS" | cut -f2)
pasted=$work/pasted
mkdir -p "$pasted"
: >"$pasted/screen.calls"; : >"$pasted/none.calls"
: >"$pasted/screen.want"; : >"$pasted/none.want"
: >"$pasted/screen.warnings"; : >"$pasted/none.warnings"
for cmd in "$work/blocks"/*.cmd; do
  text=$(cat "$cmd")
  [[ $text == "vesk-color "* ]] || continue
  call=${text#vesk-color }
  group=none
  if [[ $call == "--screen screen.png "* ]]; then group=screen; call=${call#--screen screen.png }; fi
  unquoted=$(sed "s/'[^']*'//g; s/\"[^\"]*\"//g" <<<"$call")
  [[ $unquoted == *--* || $unquoted =~ [\|\<\>\;\&\$\`] ]] && continue
  grep -qxF -- "${call%% *}" <<<"$methods" || continue
  want=${cmd%.cmd}.want
  answers=$(grep -cv '^vesk-color: ' "$want")
  if [ "$answers" -eq 1 ]; then
    grep -v '^vesk-color: ' "$want" >>"$pasted/$group.want"
  elif [ "$answers" -eq 0 ] && [ "$(wc -l <"$want")" -eq 1 ]; then
    sed 's/^vesk-color: /error: /' "$want" >>"$pasted/$group.want"
  else
    continue
  fi
  printf '%s\n' "$call" >>"$pasted/$group.calls"
  n=$(wc -l <"$pasted/$group.calls")
  sed -n "s/^vesk-color: warning: /vesk-color: line $n: warning: /p" "$want" >>"$pasted/$group.warnings"
done
[ -s "$pasted/screen.calls" ] && [ -s "$pasted/none.calls" ] || fail "no call of the guide found to paste into a batch"
for group in screen none; do
  # In a folder with the files that the blocks' commands wrote (the
  # pictures they cut, ...) beside those of docs/examples.
  run=$work/run.pasted.$group
  mkdir -p "$run"
  for block in "$work"/run.[0-9]*; do cp -rn "$block"/. "$run"/; done
  options=(); [ "$group" = screen ] && options=(--screen screen.png)
  (cd "$run" && "$VESK_COLOR" "${options[@]}" --batch <"$pasted/$group.calls" >"$pasted/$group.got" 2>"$pasted/$group.err")
  if ! cmp -s "$pasted/$group.want" "$pasted/$group.got"; then
    fail "the guide's calls pasted into a batch ($group) answer otherwise:"
    diff <(paste -d '\t' "$pasted/$group.calls" "$pasted/$group.want") \
         <(paste -d '\t' "$pasted/$group.calls" "$pasted/$group.got") | sed 's/^/      /'
  fi
  while IFS= read -r w; do
    grep -qxF -- "$w" "$pasted/$group.err" || fail "pasted ($group): no '$w' on stderr"
  done <"$pasted/$group.warnings"
done

# Every link to a section of the guide, from the guide and from the README,
# names a heading (as GitHub makes anchors: lower case, punctuation dropped
# but for "-" and "_", spaces made "-").
slugs=$(sed -n 's/^##* //p' "$guide" | tr 'A-Z' 'a-z' | sed 's/[^a-z0-9 _-]//g; s/ /-/g')
links=$( { grep -o '](#[^)]*)' "$guide" | sed 's/^](#//; s/)$//'
           grep -o 'docs/guide\.md#[^)]*' "$top/README.md" | sed 's/^docs\/guide\.md#//'; } | sort -u)
for link in $links; do
  grep -qxF -- "$link" <<<"$slugs" || fail "link to #$link, which is no heading of docs/guide.md"
done

# The similarity table.
table=$(awk '/^<!-- end of similarity table -->/ { on = 0 } on { print } /^<!-- similarity table -->/ { on = 1 }' "$guide")
measured=$("$top/tests/cli/similarity_table.sh" "$VESK_COLOR" "$SCENE2PNG")
[ "$table" = "$measured" ] || { fail "docs/guide.md: the similarity table differs from similarity_table.sh:"; diff <(echo "$table") <(echo "$measured") | sed 's/^/      /'; }

finish
