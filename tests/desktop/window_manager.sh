#!/usr/bin/env bash
# Both programs under a window manager with decorations (openbox on Xvfb), as
# a user meets them: each window shows exactly its own title, also at once
# after choosing another server; the window never starts with its title bar
# off the screen; and position and size saved at exit come back exactly over
# three restarts.
#   window_manager.sh BUILD_BIN_DIR
set -uo pipefail
bin=$1
. "$(dirname "$0")/session.sh"
session_start

"$bin/mkdomain" "$work/domain" --audit-entries 300 --error-entries 80 --big-entries 50 >/dev/null
export CORVID_REQUESTER_CONF="$work/domain/requester.conf"
# The programs trace their phases to standard error: "trace painted" ends each
# pass of reading the log (start-up, another server), its progress dialog closed.
export CORVID_TRACE=1

# Settings file: sort mode, then x, y (from the bottom edge), width, height of the frame.
byte() { printf "\\$(printf '%03o' $(($1 & 255)))"; }
write_settings() {  # FILE MODE X Y WIDTH HEIGHT
  {
    byte "$2"; byte 0; byte 0; byte 0
    for value in "$3" "$4" "$5" "$6"; do
      byte "$value"; byte $((value >> 8)); byte $((value >> 16)); byte $((value >> 24))
    done
  } >"$1"
}
read_settings() {  # FILE -> "x y width height"
  od -An -tu4 -j4 -N16 "$1" | xargs
}

# Keys go to the window only once it is active and the program's pass has
# ended: before that they belong to the progress dialog.
passes_ended() {  # COUNT
  [ "$(grep -c '^trace painted ' "$output")" -ge "$1" ] || ! kill -0 "$program_pid" 2>/dev/null
}
wait_for_pass() {  # PROGRAM
  passes=$((passes + 1))
  wait_until 300 passes_ended "$passes" && kill -0 "$program_pid" 2>/dev/null ||
    fail "$1: pass $passes did not end"
}
activate() {  # WINDOW
  xdotool windowactivate --sync "$1" 2>/dev/null
  wait_until 120 window_active "$1" || fail "$program: window $1 did not become active"
}
menu_open() {  # a pull-down of the program is on the screen
  local id
  for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_MENU' && return 0
  done
  return 1
}
start() {  # PROGRAM TITLE
  output="$work/$1.out"
  "$bin/$1" >"$output" 2>&1 &
  program_pid=$!
  program=$1
  passes=0
  window=$(window_named "$2")
  if [ -z "$window" ]; then
    fail "$1: no window titled '$2'"
    kill "$program_pid"
    wait "$program_pid"
    program_pid=
    return
  fi
  wait_for_pass "$1"
}
finish() {  # PROGRAM: F3 ends it, as a user ends it
  activate "$window"
  xdotool key F3
  if timeout 60 tail --pid="$program_pid" -f /dev/null; then
    wait "$program_pid" || fail "$1 ended with status $?"
  else
    fail "$1 did not end on F3"
    kill "$program_pid"
    wait "$program_pid"
  fi
  program_pid=
}

for program in trailview faultview; do
  case $program in
    trailview) name="Corvid Prüfprotokolldienstprogramm"; ini=CVTRAIL.INI; mode=13 ;;
    faultview) name="Corvid Fehlerprotokolldienstprogramm"; ini=CVFAULT.INI; mode=0 ;;
  esac
  settings="$work/domain/product/NWSPROG/$ini"
  title="$name für \\\\ADMINPC"
  rm -f "$settings"

  # First start without settings: the whole frame, title bar included, on the screen.
  start $program "$title"
  if [ -n "$window" ]; then
    [ "$(window_title "$window")" = "$title" ] || fail "$program: title '$(window_title "$window")'"
    on_screen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ]; }
    read -r x y w h <<<"$(settled_frame "$window" on_screen)"
    on_screen "$x" "$y" || fail "$program: first start puts the frame at $x,$y"
    # Another server: the title changes at once, the dialog has its own title.
    activate "$window"
    xdotool key alt+o
    wait_until 120 menu_open || fail "$program: the pull-down did not open"
    xdotool key a
    dialog=$(window_named "Server auswählen")
    if [ -n "$dialog" ]; then
      [ "$(window_title "$dialog")" = "Server auswählen" ] || fail "$program: dialog title '$(window_title "$dialog")'"
      activate "$dialog"
      xdotool key ctrl+a
      xdotool type "SERVER1"
      xdotool key Return
      switched=$(window_named "$name für \\\\SERVER1")
      [ -n "$switched" ] || fail "$program: title after the switch: '$(window_title "$window")'"
      wait_for_pass $program
    else
      fail "$program: the server selection dialog did not open"
    fi
    finish $program
  fi

  # Saved 800x600 at x 200, y 300: three restarts keep it exactly.
  write_settings "$settings" $mode 200 300 800 600
  for cycle in 1 2 3; do
    start $program "$title"
    [ -n "$window" ] || break
    expected="200 $((screen_height - 300 - 600)) 800 600"
    frame_is_expected() { [ "$*" = "$expected" ]; }
    frame=$(settled_frame "$window" frame_is_expected)
    [ "$frame" = "$expected" ] || fail "$program cycle $cycle: frame $frame, expected $expected"
    finish $program
    [ "$(read_settings "$settings")" = "200 300 800 600" ] ||
      fail "$program cycle $cycle: saved $(read_settings "$settings")"
  done
done

[ "$failures" -eq 0 ] && echo "passed"
exit $((failures > 0))
