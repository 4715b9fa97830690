# Sourced by scripts/test.sh and tests/demo/run.sh: what a command started
# and left running after it ended. Every process inherits the environment of
# the one that started it (Xvfb, the painters, wine's programs and its
# wineserver alike), so a mark put in the environment of the command finds
# its processes, and only its own, among those of other runs on the machine.
#
#   tagged_run TAG COMMAND [ARG ...]
#       runs COMMAND with VESK_RUN_TAG=TAG in its environment; its status
#   tagged_left TAG
#       prints "PID COMMAND-LINE" for each live process (zombies aside)
#       whose environment holds VESK_RUN_TAG=TAG
#   check_left TAG WHAT
#       true when nothing of TAG is left; a wineserver and the prefix's
#       programs end by themselves a few seconds after the last program, so
#       they are given 10 s. Otherwise prints what is left, ends it (it is
#       ours: it carries the mark) and returns 1.

tagged_run() {
  local tag=$1
  shift
  VESK_RUN_TAG=$tag "$@"
}

tagged_left() {
  local dir pid state
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "VESK_RUN_TAG=$1" || continue
    state=$(sed -n 's/^State:[[:space:]]*\([A-Z]\).*/\1/p' "$dir/status" 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ] || continue
    echo "$pid $({ tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null)"
  done
}

check_left() {
  local tag=$1 what=$2 left="" pid
  for _ in $(seq 100); do
    left=$(tagged_left "$tag")
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  echo "FAIL $what left these processes running:"
  sed 's/^/    /' <<<"$left"
  while read -r pid _; do kill "$pid" 2>/dev/null; done <<<"$left"
  return 1
}
