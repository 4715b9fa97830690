# Sourced by tests/e2e/lib.sh, tests/x11/lib.sh and bench/x11_live.sh: an
# Xvfb of our own on the first free X display number.
#
#   VESK_DISPLAY_BASE  the first display number tried (default 91). The
#                      numbers from there to VESK_DISPLAY_BASE + 169 are tried
#                      in turn; a number whose lock file or socket exists is
#                      skipped, and one that another server takes first is
#                      left to it. The demonstration and every test tier take
#                      their displays from here.
#
#   own_xvfb PID_VAR DISPLAY_VAR [XVFB-ARGUMENTS ...]
#
# Starts `Xvfb :N -nolisten tcp XVFB-ARGUMENTS`; on success sets the variable
# named PID_VAR to its process id and DISPLAY_VAR to ":N" and returns 0. The
# server counts as ours only when its lock file names its process: a socket
# that appears for a server someone else started on the same number at the
# same moment is not taken for ours.

vesk_display_span=170

own_xvfb() {
  local pid_var=$1 display_var=$2 base=${VESK_DISPLAY_BASE:-91} n pid owner
  shift 2
  if ! [[ $base =~ ^[0-9]+$ ]]; then
    echo "VESK_DISPLAY_BASE '$base' is not a display number" >&2
    return 1
  fi
  for ((n = base; n < base + vesk_display_span; n++)); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -nolisten tcp "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ]; then
        owner=$(tr -dc '0-9' <"/tmp/.X$n-lock" 2>/dev/null)
        if [ "$owner" = "$pid" ]; then
          printf -v "$pid_var" '%s' "$pid"
          printf -v "$display_var" ':%s' "$n"
          return 0
        fi
        [ -n "$owner" ] && break  # another server's number
      fi
      sleep 0.1
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  echo "no free X display number from $base to $((base + vesk_display_span - 1))" \
       "(VESK_DISPLAY_BASE sets the first)" >&2
  return 1
}
