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

start() {  # PROGRAM TITLE
  "$bin/$1" >"$work/$1.out" 2>&1 &
  program_pid=$!
  window=$(window_named "$2")
  [ -n "$window" ] || fail "$1: no window titled '$2'"
}
finish() {  # PROGRAM: F3 ends it, as a user ends it
  xdotool windowactivate --sync "$window" 2>/dev/null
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
    read -r x y w h <<<"$(frame_of "$window")"
    [ "$y" -ge 0 ] && [ "$x" -ge 0 ] || fail "$program: first start puts the frame at $x,$y"
    # Another server: the title changes at once, the dialog has its own title.
    xdotool windowactivate --sync "$window" 2>/dev/null
    xdotool key alt+o
    sleep 0.5
    xdotool key a
    dialog=$(window_named "Server auswählen")
    if [ -n "$dialog" ]; then
      [ "$(window_title "$dialog")" = "Server auswählen" ] || fail "$program: dialog title '$(window_title "$dialog")'"
      sleep 0.5
      xdotool key ctrl+a
      xdotool type "SERVER1"
      xdotool key Return
      switched=$(window_named "$name für \\\\SERVER1")
      [ -n "$switched" ] || fail "$program: title after the switch: '$(window_title "$window")'"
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
    read -r x y w h <<<"$(frame_of "$window")"
    expected="200 $((screen_height - 300 - 600)) 800 600"
    [ "$x $y $w $h" = "$expected" ] || fail "$program cycle $cycle: frame $x $y $w $h, expected $expected"
    finish $program
    [ "$(read_settings "$settings")" = "200 300 800 600" ] ||
      fail "$program cycle $cycle: saved $(read_settings "$settings")"
  done
done

[ "$failures" -eq 0 ] && echo "passed"
exit $((failures > 0))
