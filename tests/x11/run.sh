#!/usr/bin/env bash
# The live X11 screen: vesk-color on Xvfb screens of its own, painted with a
# known image, against the same image given as a --screen file.
#   tests/x11/run.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
V="$build/tools/vesk-color/vesk-color"
PAINTER="$build/tests/x11/vesk_x11_painter"
SCENE2PNG="$build/tests/tools/scene2png"
tmp=$(mktemp -d)
fails=0

X11_PAINTER=$PAINTER
X11_TMP=$tmp
source "$here/lib.sh"
cleanup() {
  x11_cleanup
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() { echo "  FAIL: $*"; fails=$((fails + 1)); }
# A screen that does not start ends the run; a picture that does not show is
# a failure.
xvfb() { x11_start_xvfb "$@" || exit 2; }
show() { x11_paint "$@" || { fail "the painter did not show $*"; return 1; }; }

# The calls of cases.txt as a batch (TAB-separated), and their answers.
grep -v '^#' "$here/cases.txt" | sed 's/ => .*//' | tr ' ' '\t' >"$tmp/calls.tsv"
grep -v '^#' "$here/cases.txt" | sed 's/.* => //' >"$tmp/want.txt"
"$SCENE2PNG" "$here/screen.scene" "$tmp/screen.png" || exit 2

# check_table LABEL: the table on the live $DISPLAY and on the file.
check_table() {
  local label=$1
  # The answers line for line; what is said on stderr (the warnings of the
  # reversed rectangles, ...) the same on both.
  "$V" --screen "$tmp/screen.png" --batch <"$tmp/calls.tsv" >"$tmp/file.txt" 2>"$tmp/file.err"
  "$V" --batch <"$tmp/calls.tsv" >"$tmp/live.txt" 2>"$tmp/live.err"
  cmp -s "$tmp/file.err" "$tmp/live.err" ||
    fail "$label: stderr live '$(cat "$tmp/live.err")', file '$(cat "$tmp/file.err")'"
  local i=0 call want file live
  while IFS= read -r call <&3 && IFS= read -r want <&4 && IFS= read -r file <&5 &&
        IFS= read -r live <&6; do
    i=$((i + 1))
    if [ "$file" != "$want" ] || [ "$live" != "$file" ]; then
      fail "$label: $(echo "$call" | tr '\t' ' '): live '$live', file '$file', want '$want'"
    fi
  done 3<"$tmp/calls.tsv" 4<"$tmp/want.txt" 5<"$tmp/file.txt" 6<"$tmp/live.txt"
  [ "$i" -eq "$(wc -l <"$tmp/calls.tsv")" ] || fail "$label: $i answers for $(wc -l <"$tmp/calls.tsv") calls"
}

echo "x11: the case table, 24-bit screen read through MIT-SHM"
xvfb -screen 0 640x480x24
show "$tmp/screen.png" && check_table "24-bit"
x11_stop_painter

# IsDisplayDead: a region that the painter changes every 20 ms, and one
# that stays still on the same screen.
show "$tmp/screen.png" --tick 300 300 20 20 && {
  got=$("$V" IsDisplayDead 300 300 319 319 600 2>&1)
  [ "$got" = false ] || fail "IsDisplayDead on a changing region gave '$got'"
  got=$("$V" IsDisplayDead 0 0 200 200 600 2>&1)
  [ "$got" = true ] || fail "IsDisplayDead on a still region gave '$got'"
  # The change stays outside this region: reading the live screen around it
  # never sees it.
  got=$("$V" IsDisplayDead 321 300 400 400 300 2>&1)
  [ "$got" = true ] || fail "IsDisplayDead beside the changing region gave '$got'"
}
x11_stop_painter
x11_stop_xvfb

echo "x11: the case table, 24-bit screen without MIT-SHM (plain GetImage)"
xvfb -screen 0 640x480x24 -extension MIT-SHM
show "$tmp/screen.png" && check_table "no MIT-SHM"
x11_stop_painter
x11_stop_xvfb

echo "x11: the case table, 16-bit screen"
xvfb -screen 0 640x480x16
show "$tmp/screen.png" && {
  check_table "16-bit"
  # A color between the screen's steps reads as the step it was shown as:
  # 80 80 80 is shown as 16, 32, 16 of 31, 63, 31.
  printf 'size 8 8\nfill 808080\n' >"$tmp/gray.scene"
  "$SCENE2PNG" "$tmp/gray.scene" "$tmp/gray.png"
  x11_stop_painter
  show "$tmp/gray.png" && {
    got=$("$V" GetPixelColor 3 3 0 2>&1)
    [ "$got" = 848284 ] || fail "16-bit gray read as '$got', want 848284"
  }
}
x11_stop_painter
x11_stop_xvfb

# expect_batch LABEL INPUT WANT: vesk-color --batch on the live $DISPLAY,
# calls given with spaces, answers one a line.
expect_batch() {
  local label=$1 got
  got=$(printf '%s\n' "$2" | tr ' ' '\t' | timeout 60 "$V" --batch 2>"$tmp/batch.err")
  [ "$got" = "$3" ] || fail "$label: got '$(echo "$got" | tr '\n' ' ')', want '$(echo "$3" | tr '\n' ' ')'"
}

echo "x11: a 15-bit screen, and an 8-bit one that is refused"
xvfb -screen 0 64x64x15
show "$tmp/gray.png" && {
  got=$("$V" GetPixelColor 3 3 0 2>&1)
  [ "$got" = 848484 ] || fail "15-bit gray read as '$got', want 848484"
}
x11_stop_painter
x11_stop_xvfb
xvfb -screen 0 64x64x8
"$V" GetPixelColor 0 0 0 >"$tmp/out" 2>"$tmp/err"; status=$?
{ [ "$status" -eq 2 ] && grep -q "is not TrueColor" "$tmp/err"; } ||
  fail "an 8-bit screen: exit $status, stderr '$(cat "$tmp/err")'"
x11_stop_xvfb

echo "x11: monitors: the RandR primary monitor is the screen, or the root without one"
printf 'size 1280 480\nfill 0000FF\nrect 640 0 640 480 FF0000\npixel 640 0 00FF00\npixel 639 0 FFFFFF\n' >"$tmp/two.scene"
"$SCENE2PNG" "$tmp/two.scene" "$tmp/two.png"
xvfb -screen 0 1280x480x24
# The right-hand monitor is primary: screen (0, 0) is root (640, 0), the
# left monitor lies at negative x, and the screen is 640 x 480 (a display
# copy to (5000, 5000) is clamped to (640, 480): its last column lies off the
# root and its last row below it, 640 + 480 + 1 black pixels).
show "$tmp/two.png" --monitor left 0 0 640 480 --monitor right 640 0 640 480 primary &&
  expect_batch "right-hand primary" $'GetPixelColor 0 0 0\nGetPixelColor -1 0 0\nGetPixelColor -640 1 0\nCountColor 0 0 5000 5000 000000 1.0\nFindColor 0 0 5000 5000 0000FF 0 1.0' \
    $'00FF00\nFFFFFF\n0000FF\n1121\n-1|-1'
x11_stop_painter
x11_stop_xvfb
xvfb -screen 0 1280x480x24
show "$tmp/two.png" --monitor left 0 0 640 480 --monitor right 640 0 640 480 &&
  expect_batch "no primary" $'GetPixelColor 0 0 0\nGetPixelColor 640 0 0\nCountColor 0 0 5000 5000 000000 1.0' \
    $'0000FF\n00FF00\n1761'
x11_stop_painter
x11_stop_xvfb
# A batch that is running when a primary monitor appears reads it from the
# next call on.
xvfb -screen 0 1280x480x24
show "$tmp/two.png" && {
  {
    printf 'CountColor\t0\t0\t5000\t5000\t000000\t1.0\nGetPixelColor\t0\t0\t0\n'
    sleep 0.3
    "$PAINTER" "$tmp/two.png" --ready "$tmp/later.ready" --monitor right 640 0 640 480 primary &
    echo $! >"$tmp/later.pid"
    for _ in $(seq 100); do [ -e "$tmp/later.ready" ] && break; sleep 0.05; done
    printf 'CountColor\t0\t0\t5000\t5000\t000000\t1.0\nGetPixelColor\t0\t0\t0\n'
  } | timeout 60 "$V" --batch >"$tmp/later.txt" 2>&1
  kill "$(cat "$tmp/later.pid")" 2>/dev/null
  [ "$(tr '\n' ' ' <"$tmp/later.txt")" = "1761 0000FF 1121 00FF00 " ] ||
    fail "a primary monitor that appears during a batch: $(tr '\n' ' ' <"$tmp/later.txt")"
}
x11_stop_painter
x11_stop_xvfb

# A monitor left of the primary one lies on the display: the display
# copies of the multi-point methods read it where GetPixelColor reads it,
# and only what lies off the root window reads black (60 columns here).
printf 'size 1280 480\nfill 0000FF\nrect 640 0 640 480 FF0000\n' >"$tmp/left.scene"
"$SCENE2PNG" "$tmp/left.scene" "$tmp/left.png"
xvfb -screen 0 1280x480x24
show "$tmp/left.png" --monitor left 0 0 640 480 --monitor right 640 0 640 480 primary && {
  expect_batch "a monitor left of the primary" $'GetPixelColor -100 5 0\nCountColor 0 0 -639 0 0000FF 1.0\nCountColor 0 0 -639 0 000000 1.0\nCountColor 0 0 -700 0 000000 1.0\nFindMultiColorEx 0 0 -639 479 0000FF 1|0|FF0000 1.0 1\nFindShape 0 0 -639 0 1|0|0 1.0\nFindMultiColorEx 0 0 -700 0 000000 60|0|0000FF 1.0 1' \
    $'0000FF\n639\n-1\n60\n-1|0\n-1|0\n-700|0'
  "$V" --explain CountColor 0 0 -639 0 0000FF 1.0 >"$tmp/out" 2>"$tmp/err"
  grep -q '1: 639 (asked)' "$tmp/err" || fail "--explain on the monitor left of the primary: '$(cat "$tmp/err")'"
}
x11_stop_painter
x11_stop_xvfb

# A primary monitor defined far larger than the root is cut to the root: the
# screen is the root's 640 x 480 pixels, as the file of the same picture, and
# a whole-screen copy costs that much (under a memory limit that a 24000 x
# 24000 screen would pass many times over).
xvfb -screen 0 640x480x24
show "$tmp/screen.png" --monitor huge 0 0 24000 24000 primary && {
  calls=$'CountColor\t0\t0\t99999\t99999\t000000\t1.0\nFindColor\t0\t0\t99999\t99999\tABCDEF\t0\t1.0\nGetPixelColor\t640\t0\t0'
  # (The sanitizers reserve far more address space than any limit allows.)
  limit=600000
  ldd "$V" 2>/dev/null | grep -q 'lib[at]san' && limit=unlimited
  got=$( (ulimit -v "$limit"; printf '%s\n' "$calls" | exec timeout 60 "$V" --batch) 2>&1)
  want=$(printf '%s\n' "$calls" | "$V" --screen "$tmp/screen.png" --batch 2>&1)
  [ "$got" = "$want" ] && [ "$(echo "$got" | wc -l)" -eq 3 ] ||
    fail "a 24000 x 24000 primary monitor on a 640 x 480 root: '$got', the file gives '$want'"
}
x11_stop_painter
x11_stop_xvfb

echo "x11: screens of 1 x 1 and of 16384 x 16384"
xvfb -screen 0 1x1x24
expect_batch "1 x 1" $'GetPixelColor 0 0 0\nCountColor -5 -5 5 5 000000 1.0\nFindColor 0 0 0 0 000000 0 1.0\nFindColor 5 5 9 9 000000 0 1.0\nIsDisplayDead 0 0 0 0 100' \
  $'000000\n4\n0|0\n5|5\ntrue'
x11_stop_xvfb
printf 'size 8 8\nfill 0000FF\n' >"$tmp/small.scene"
"$SCENE2PNG" "$tmp/small.scene" "$tmp/small.png"
xvfb -screen 0 16384x16384x24
show "$tmp/small.png" &&
  expect_batch "16384 x 16384" $'GetPixelColor 16383 16383 0\nGetPixelColor 16384 0 0\nGetPixelColor 7 7 0\nCountColor 16380 16380 2147483647 2147483647 000000 1.0\nFindColor 0 0 16383 16383 0000FF 3 1.0' \
    $'000000\n000000\n0000FF\n25\n7|7'
x11_stop_painter
x11_stop_xvfb

echo "x11: no display, a display that names nothing, one that refuses the connection"
check_no_display() {  # label want-in-stderr vesk-color-arguments...
  local label=$1 part=$2; shift 2
  local status
  timeout 30 "$V" "$@" >"$tmp/out" 2>"$tmp/err"; status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <"$tmp/err")" -ne 1 ] || ! grep -qF -- "$part" "$tmp/err" ||
     ! grep -qF -- --screen "$tmp/err" || ! grep -qF -- --display "$tmp/err"; then
    fail "$label: exit $status, stderr '$(cat "$tmp/err")'"
  fi
}
saved_display=$DISPLAY
unset DISPLAY
check_no_display "DISPLAY unset" "DISPLAY is not set" FindColor 0 0 9 9 000000 0 1.0
got=$("$V" ColorToHSL 3C14DC 2>&1) && [ "$got" = "232 200 113" ] || fail "a method that reads no screen needs no display: '$got'"
check_no_display "a free display number" "cannot open display ':7431'" --display :7431 GetPixelColor 0 0 0
DISPLAY=nowhere-at-all check_no_display "DISPLAY that does not parse" "cannot open display 'nowhere-at-all'" CountColor 0 0 9 9 000000 1.0
xauth -q -f "$tmp/server.auth" add :0 MIT-MAGIC-COOKIE-1 0123456789abcdef0123456789abcdef 2>/dev/null
xvfb -screen 0 64x64x24 -auth "$tmp/server.auth"
XAUTHORITY=/dev/null check_no_display "a display that refuses the connection" "cannot open display '$DISPLAY'" IsDisplayDead 0 0 9 9 100
x11_stop_xvfb
export DISPLAY=$saved_display

echo "x11: a display that goes away in the middle of --batch"
xvfb -screen 0 640x480x24
{
  printf 'GetPixelColor\t1\t1\t0\nFindColor\t0\t0\t9\t9\t000000\t0\t1.0\n'
  sleep 0.5
  kill "$x11_xvfb_pid"
  sleep 0.5
  printf 'FindColor\t0\t0\t9\t9\t000000\t0\t1.0\nColorToHSL\t3C14DC\nIsDisplayDead\t0\t0\t9\t9\t300\nGetPixelColor\t1\t1\t0\n'
} | timeout 60 "$V" --batch >"$tmp/gone.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the batch whose display went away ended with status $status, want 1"
mapfile -t gone <"$tmp/gone.txt"
[ "${#gone[@]}" -eq 6 ] && [ "${gone[0]}" = 000000 ] && [ "${gone[1]}" = "0|0" ] &&
  [ "${gone[3]}" = "232 200 113" ] || fail "batch across the display's end gave: $(tr '\n' '|' <"$tmp/gone.txt")"
for k in 2 4 5; do
  case ${gone[$k]:-} in
    "error: "*"closed the connection"*) ;;
    *) fail "line $((k + 1)) after the display went away: '${gone[$k]:-}'" ;;
  esac
done
wait "$x11_xvfb_pid" 2>/dev/null

# ... and during a call: the watch that was running answers an error, not
# what its failed capture gave.
xvfb -screen 0 64x64x24
{
  printf 'IsDisplayDead\t0\t0\t9\t9\t3000\n'
  sleep 0.5
  kill "$x11_xvfb_pid"
} | timeout 60 "$V" --batch >"$tmp/gone.txt" 2>&1
status=$?
[ "$status" -eq 1 ] && grep -q '^error: IsDisplayDead: .*closed the connection' "$tmp/gone.txt" ||
  fail "a display that goes away during IsDisplayDead: exit $status, '$(cat "$tmp/gone.txt")'"
wait "$x11_xvfb_pid" 2>/dev/null

echo "x11: a display that does not answer"
# A listener on a loopback port of a display number that takes connections
# and never says a word.
cat >"$tmp/silent.py" <<'EOF'
import socket, sys, time
s = socket.socket()
for n in range(400, 1000):
    try:
        s.bind(("127.0.0.1", 6000 + n))
        break
    except OSError:
        continue
s.listen(8)
print(n, flush=True)
held = []
while True:
    held.append(s.accept()[0])
EOF
python3 "$tmp/silent.py" >"$tmp/silent.port" &
silent_pid=$!
x11_pids+=("$silent_pid")
for _ in $(seq 50); do [ -s "$tmp/silent.port" ] && break; sleep 0.1; done
silent=127.0.0.1:$(cat "$tmp/silent.port")
# The screen lines say so, the others answer, and the run ends.
printf 'GetPixelColor\t1\t1\t0\nColorToHSL\t3C14DC\nFindColor\t0\t0\t9\t9\t000000\t0\t1.0\nGetRGB\t1\t2\t3\n' |
  timeout 60 "$V" --display "$silent" --display-timeout 0.5 --batch >"$tmp/silent.txt" 2>&1
status=$?
want="error: GetPixelColor: display '$silent' did not answer within 0.5 s
232 200 113
error: FindColor: display '$silent' did not answer within 0.5 s
030201"
[ "$status" -eq 1 ] && [ "$(cat "$tmp/silent.txt")" = "$want" ] ||
  fail "a display that never answers: exit $status, '$(tr '\n' '|' <"$tmp/silent.txt")'"
# One call, the default timeout of 5 s.
timeout 60 "$V" --display "$silent" GetPixelColor 0 0 0 >"$tmp/out" 2>"$tmp/err"
status=$?
[ "$status" -eq 2 ] && [ "$(cat "$tmp/err")" = "vesk-color: GetPixelColor: display '$silent' did not answer within 5 s" ] ||
  fail "one call on a display that never answers: exit $status, '$(cat "$tmp/err")'"
for bad in 0 -1 abc 1.2345 ""; do
  timeout 10 "$V" --display "$silent" --display-timeout="$bad" GetPixelColor 0 0 0 >/dev/null 2>"$tmp/err"
  status=$?
  [ "$status" -eq 2 ] && grep -qF -- "--display-timeout" "$tmp/err" ||
    fail "--display-timeout '$bad': exit $status, '$(cat "$tmp/err")'"
done
kill "$silent_pid" 2>/dev/null; wait "$silent_pid" 2>/dev/null

# A server stopped in the middle of a batch: the screen lines after it answer
# an error each (the first after waiting out the timeout, the others at
# once), the rest still answer.
xvfb -screen 0 640x480x24
{
  printf 'GetPixelColor\t1\t1\t0\n'
  sleep 0.5
  kill -STOP "$x11_xvfb_pid"
  printf 'FindColor\t0\t0\t9\t9\t000000\t0\t1.0\nColorToHSL\t3C14DC\nCountColor\t0\t0\t9\t9\t000000\t1.0\nIsDisplayDead\t0\t0\t9\t9\t5000\n'
} | timeout 60 "$V" --display-timeout 1 --batch >"$tmp/stopped.txt" 2>&1
status=$?
kill -CONT "$x11_xvfb_pid"
want="000000
error: FindColor: display '$DISPLAY' did not answer within 1 s
232 200 113
error: CountColor: display '$DISPLAY' did not answer within 1 s
error: IsDisplayDead: display '$DISPLAY' did not answer within 1 s"
[ "$status" -eq 1 ] && [ "$(cat "$tmp/stopped.txt")" = "$want" ] ||
  fail "a server stopped mid-batch: exit $status, '$(tr '\n' '|' <"$tmp/stopped.txt")'"
x11_stop_xvfb

# A kill while the server has not yet answered the attach of a new shared
# segment leaves no segment behind: the first line reads through a segment
# of 1 MiB, the second needs a larger one, whose attach waits on the stopped
# server when the batch is killed.
ipcs_of() { ipcs -m -p | awk -v pid="$1" '$3 == pid' | wc -l; }
xvfb -screen 0 640x480x24
mkfifo "$tmp/attach.fifo"
"$V" --display-timeout 30 --batch <"$tmp/attach.fifo" >"$tmp/attach.txt" 2>&1 &
batch_pid=$!
exec 7>"$tmp/attach.fifo"
printf 'GetPixelColor\t1\t1\t0\n' >&7
for _ in $(seq 100); do [ -s "$tmp/attach.txt" ] && break; sleep 0.05; done
kill -STOP "$x11_xvfb_pid"
printf 'FindColor\t0\t0\t639\t479\tABCDEF\t0\t1.0\n' >&7
for _ in $(seq 100); do [ "$(ipcs_of "$batch_pid")" -ge 2 ] && break; sleep 0.05; done
during=$(ipcs_of "$batch_pid")
kill -KILL "$batch_pid"
wait "$batch_pid" 2>/dev/null
exec 7>&-
kill -CONT "$x11_xvfb_pid"
for _ in $(seq 100); do [ "$(ipcs_of "$batch_pid")" -eq 0 ] && break; sleep 0.05; done
after=$(ipcs_of "$batch_pid")
[ "$during" -eq 2 ] && [ "$after" -eq 0 ] ||
  fail "killed during a segment's attach: $during segments while it waited (want 2), $after after (want 0)"
x11_stop_xvfb

echo "x11: --batch of 10,000 calls in one process, shared segments reused"
xvfb -screen 0 640x480x24
show "$tmp/screen.png" && {
  awk 'BEGIN {
    for (i = 0; i < 2500; i++) {
      x = i % 600; y = i % 400
      printf "GetPixelColor\t%d\t%d\t0\n", x, y
      printf "FindColor\t%d\t%d\t%d\t%d\t0000FF\t0\t1.0\n", x, y, x + 49, y + 49
      printf "CountColor\t0\t0\t%d\t%d\tFF0000\t1.0\n", 100 + x, 100 + y
      if (i % 50 == 0) printf "FindColor\t0\t0\t639\t479\tABCDEF\t0\t1.0\n"
      else printf "GetPixelColor\t15\t15\t1\n"
    }
    printf "IsDisplayDead\t0\t0\t639\t479\t3000\n"
  }' >"$tmp/many.tsv"
  "$V" --batch <"$tmp/many.tsv" >"$tmp/many.txt" 2>&1 &
  batch_pid=$!
  for _ in $(seq 600); do
    [ "$(wc -l <"$tmp/many.txt")" -ge 10000 ] && break
    kill -0 "$batch_pid" 2>/dev/null || break
    sleep 0.1
  done
  # IsDisplayDead watches for 3 s: by its first poll, 100 ms in, it holds both.
  sleep 1
  during=$(ipcs_of "$batch_pid")
  wait "$batch_pid"; status=$?
  after=$(ipcs_of "$batch_pid")
  [ "$status" -eq 0 ] || fail "the batch of 10,000 calls ended with status $status"
  [ "$(wc -l <"$tmp/many.txt")" -eq 10001 ] || fail "$(wc -l <"$tmp/many.txt") answers for 10,001 calls"
  grep -q '^error' "$tmp/many.txt" && fail "errors in the batch: $(grep -m1 '^error' "$tmp/many.txt")"
  "$V" --screen "$tmp/screen.png" --batch <"$tmp/many.tsv" >"$tmp/many-file.txt" 2>&1
  cmp -s "$tmp/many.txt" "$tmp/many-file.txt" || fail "the 10,000 live answers differ from the file's"
  # One segment serves every call; while IsDisplayDead holds its first image
  # of the whole screen, which borrows that segment, its polls read into a
  # second one.
  [ "$during" -eq 2 ] || fail "$during shared segments held by the batch during IsDisplayDead, want 2"
  [ "$after" -eq 0 ] || fail "$after shared segments left behind by the batch"
}
x11_stop_painter
x11_stop_xvfb

echo "x11: --wait: a search made again until the painter changes the screen"
xvfb -screen 0 640x480x24
rm -f "$tmp/change"
show "$tmp/screen.png" --change-on "$tmp/change" 600 50 8 6 00C0FF && {
  # Nothing of the color until the change; the calls go on meanwhile.
  "$V" --wait 120 --every 20 FindColor 0 0 639 479 00C0FF 0 1.0 >"$tmp/wait.out" 2>&1 &
  waiter=$!
  sleep 0.5
  if ! kill -0 "$waiter" 2>/dev/null; then
    fail "--wait ended before the screen changed: '$(cat "$tmp/wait.out")'"
  fi
  : >"$tmp/change"
  wait "$waiter"; status=$?
  [ "$status" -eq 0 ] && [ "$(cat "$tmp/wait.out")" = "600|50" ] ||
    fail "--wait after the change: exit $status, '$(cat "$tmp/wait.out")', want 600|50"
  # The time runs out: the last answer, exit 1.
  got=$("$V" --wait 0.3 --every 50 FindMultiColor 0 0 639 479 00C0FF '1|1|FF00FF' 1.0 2>&1); status=$?
  [ "$status" -eq 1 ] && [ "$got" = "-1|-1" ] || fail "--wait that runs out: exit $status, '$got'"
}
x11_stop_painter
x11_stop_xvfb

finish_status=0
[ "$fails" -eq 0 ] || finish_status=1
echo "x11: $fails failures"
exit $finish_status
