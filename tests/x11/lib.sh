# Sourced by tests/x11/run.sh and scripts/demo.sh: Xvfb screens of their own
# and the painter that shows a known image on them.
#   X11_PAINTER  the vesk_x11_painter program     X11_TMP  a scratch folder
#   start_xvfb ARGS...   an Xvfb on the first free display number; sets
#                        DISPLAY and xvfb_pid
#   paint PNG [ARGS...]  shows PNG at (0, 0) of $DISPLAY; sets painter_pid
#   stop_painter, stop_xvfb, x11_cleanup (everything started here)
x11_pids=()

start_xvfb() {
  local n
  for n in $(seq 161 260); do
    { [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; } && continue
    Xvfb ":$n" -nolisten tcp "$@" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      x11_pids+=("$xvfb_pid")
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "x11: could not start Xvfb $*" >&2
  return 1
}
stop_xvfb() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }

paint() {
  local png=$1; shift
  rm -f "$X11_TMP/ready"
  "$X11_PAINTER" "$png" --ready "$X11_TMP/ready" "$@" &
  painter_pid=$!
  x11_pids+=("$painter_pid")
  for _ in $(seq 100); do
    [ -e "$X11_TMP/ready" ] && return 0
    kill -0 "$painter_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "x11: the painter did not show $png $*" >&2
  return 1
}
stop_painter() { kill "$painter_pid" 2>/dev/null; wait "$painter_pid" 2>/dev/null; }

x11_cleanup() {
  local p
  for p in "${x11_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${x11_pids[@]}"; do wait "$p" 2>/dev/null; done
  x11_pids=()
}
