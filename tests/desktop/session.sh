# Sourced by the desktop tests: a private X session (Xvfb with openbox, a
# window manager that draws decorations) and a temporary home, both removed
# on exit, and helpers that look at windows as the window manager sees them.

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
failures=0

session_start() {
  for tool in Xvfb openbox xdotool xprop xwininfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (scripts/install-deps installs it)"
      exit 77
    fi
  done
  work=$(mktemp -d "${TMPDIR:-/tmp}/corvid-desktop.XXXXXX")
  trap session_stop EXIT
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset CORVID_REQUESTER_CONF QT_QPA_PLATFORM WAYLAND_DISPLAY
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  export DISPLAY=":$(cat "$work/display")"
  # A window manager that dies or hangs while it starts is started again; the
  # bound only catches one that never comes, whose log then says why.
  local attempt
  for attempt in 1 2 3; do
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until 120 wm_settled
    wm_running && break
    echo "openbox attempt $attempt did not come up:" >&2
    cat "$work/openbox.log" >&2
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb is gone:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  done
  wm_running || { echo "openbox did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
  screen_height=1024
}

session_stop() {
  [ -n "${program_pid:-}" ] && kill "$program_pid" 2>/dev/null
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}

# Polls until COMMAND succeeds; false after SECONDS. The bound only catches a
# hang: what a test checks never depends on how fast the machine is.
wait_until() {  # SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Whether the window manager runs and has announced itself on the root window.
wm_running() {
  kill -0 "$wm_pid" 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

# Whether the window manager has come up or has died trying.
wm_settled() {
  wm_running || ! kill -0 "$wm_pid" 2>/dev/null
}

# The window the window manager shows as active.
window_active() {
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Whether the window manager has decorated the window (it has set the frame extents).
window_decorated() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '
}

# The visible window with exactly this title (waits for it, at most two minutes).
window_named() {
  local pattern
  pattern=$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1")
  # Searched again and again: a search fails when a window vanishes while it runs.
  local deadline=$((SECONDS + 120)) found
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null | head -1)
    if [ -n "$found" ]; then
      echo "$found"
      return
    fi
    sleep 0.2
  done
}

# The title the window manager shows.
window_title() {
  xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p' | sed 's/\\\\/\\/g'
}

# The outer frame of a window, decorations included: "x y width height" from
# the top-left corner of the screen.
frame_of() {
  local info extents left right top bottom x y w h
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The frame once it has settled: the window manager has decorated the window
# and the program has placed it in frame terms, which it does only after the
# decorations are known. Reads until CHECK accepts "x y width height" (at most
# two minutes) and prints the last frame read.
settled_frame() {  # WINDOW CHECK...
  local window=$1 frame deadline=$((SECONDS + 120))
  shift
  while :; do
    if window_decorated "$window"; then
      frame=$(frame_of "$window")
      # shellcheck disable=SC2086 # the four numbers are the check's arguments
      "$@" $frame && break
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
  echo "${frame:-undecorated}"
}
