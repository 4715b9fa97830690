# Sourced by tests/x11/run.sh and scripts/demo.sh: Xvfb screens of their own
# and the painter that shows a known image on them.
#   X11_PAINTER  the vesk_x11_painter program     X11_TMP  a scratch folder
#   x11_start_xvfb ARGS...   an Xvfb on the first free display number from
#                            VESK_DISPLAY_BASE (tests/xvfb.sh); sets DISPLAY
#                            and x11_xvfb_pid
#   x11_paint PNG [ARGS...]  shows PNG at (0, 0) of $DISPLAY; sets
#                            x11_painter_pid
#   x11_stop_painter, x11_stop_xvfb, x11_cleanup (everything started here)
# Its variables and functions are its own: a script that sources the e2e
# rig's library beside it (the demonstration) keeps both sets of processes.
source "$(dirname "${BASH_SOURCE[0]}")/../xvfb.sh"
x11_pids=()
x11_xvfb_pid=""
x11_painter_pid=""

x11_start_xvfb() {
  local display
  if ! own_xvfb x11_xvfb_pid display "$@"; then
    echo "x11: could not start Xvfb $*" >&2
    return 1
  fi
  x11_pids+=("$x11_xvfb_pid")
  export DISPLAY=$display
}
# Ends the process whose id the variable named $1 holds, and empties it.
x11_stop() {
  local pid=${!1}
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  printf -v "$1" '%s' ""
}
x11_stop_xvfb() { x11_stop x11_xvfb_pid; }

x11_paint() {
  local png=$1; shift
  rm -f "$X11_TMP/ready"
  "$X11_PAINTER" "$png" --ready "$X11_TMP/ready" "$@" &
  x11_painter_pid=$!
  x11_pids+=("$x11_painter_pid")
  for _ in $(seq 100); do
    [ -e "$X11_TMP/ready" ] && return 0
    kill -0 "$x11_painter_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "x11: the painter did not show $png $*" >&2
  return 1
}
x11_stop_painter() { x11_stop x11_painter_pid; }

x11_cleanup() {
  local p
  for p in "${x11_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${x11_pids[@]}"; do wait "$p" 2>/dev/null; done
  x11_pids=()
  x11_xvfb_pid=""
  x11_painter_pid=""
}
