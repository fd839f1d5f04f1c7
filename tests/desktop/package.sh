#!/usr/bin/env bash
# The Debian package: made by cpack from the build, checked by lintian, with
# the files each in its place; unpacked into a scratch root, whose trailview
# then starts on the demo domain it creates, finds its message files (the
# descriptions of the entries are filled in) and its help library (F1 opens
# the help window).
#   package.sh BUILD_DIR
set -uo pipefail
build=$1
for tool in cpack dpkg-deb dpkg-shlibdeps lintian xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
. "$(dirname "$0")/session.sh"
session_start

cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/package/corvid-logviewers_*.deb)

# lintian: no errors.
lintian --fail-on error --no-tag-display-limit "$deb" || fail "lintian reports errors"

# Each file in its standard place.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for file in /usr/bin/trailview /usr/bin/faultview /usr/bin/mkdomain \
  /usr/share/corvid/NWS.MSG /usr/share/corvid/NWSH.MSG /usr/share/corvid/KRN001.MSG \
  /usr/share/corvid/KRN001H.MSG /usr/share/corvid/CVLOGH.HLP \
  /usr/share/applications/trailview.desktop /usr/share/applications/faultview.desktop \
  /usr/share/metainfo/net.corvid.trailview.metainfo.xml /usr/share/metainfo/net.corvid.faultview.metainfo.xml \
  /usr/share/icons/hicolor/scalable/apps/trailview.svg /usr/share/icons/hicolor/scalable/apps/faultview.svg \
  /usr/share/icons/hicolor/16x16/apps/trailview.png /usr/share/icons/hicolor/48x48/apps/faultview.png \
  /usr/share/icons/hicolor/256x256/apps/trailview.png \
  /usr/share/man/man1/trailview.1.gz /usr/share/man/man1/faultview.1.gz /usr/share/man/man1/mkdomain.1.gz \
  /usr/share/doc/corvid-logviewers/copyright /usr/lib/corvid/libcorvid-grpcstation.so; do
  grep -qx "$file" "$work/files" || fail "the package lacks $file"
done
grep -q '^/usr/local' "$work/files" && fail "the package installs below /usr/local"

# Dependencies found by dpkg-shlibdeps; stripped programs.
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
root="$work/root"
dpkg-deb --extract "$deb" "$root"
for program in trailview faultview mkdomain; do
  file "$root/usr/bin/$program" | grep -q ", stripped" || fail "$program is not stripped"
done
# The viewers load gRPC and what it brings only with the station module, when
# a remote station is opened.
for program in trailview faultview; do
  needed=$(readelf -d "$root/usr/bin/$program" | grep NEEDED)
  grep -Eq 'grpc|protobuf|libssl|libcrypto|absl' <<<"$needed" && fail "$program links the gRPC libraries: $needed"
done

pass_ended() {  # or the program is gone, which the checks below report
  grep -q '^trace painted ' "$work/trailview.out" || ! kill -0 "$program_pid" 2>/dev/null
}
activate() {  # WINDOW
  xdotool windowactivate --sync "$1" 2>/dev/null
  wait_until 120 window_active "$1" || fail "window $1 did not become active"
}
clipboard_filled() {
  [ -n "$(timeout 10 xclip -o -selection clipboard 2>/dev/null)" ]
}
window_gone() {  # WINDOW
  ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"
}

# The unpacked trailview on the demo domain (no configuration in this home),
# tracing its phases: "trace painted" ends its pass of reading the log.
CORVID_TRACE=1 "$root/usr/bin/trailview" >"$work/trailview.out" 2>&1 &
program_pid=$!
window=$(window_named "Corvid Prüfprotokolldienstprogramm für \\\\ADMINPC")
if [ -z "$window" ]; then
  fail "trailview from the package shows no main window"
  cat "$work/trailview.out"
else
  [ -f "$HOME/.local/share/corvid/demo/requester.conf" ] || fail "no demo domain was created"
  xdotool search --onlyvisible --name "^Hilfe nicht verf" >/dev/null && fail "trailview did not find its help library"
  # The details of the selected entry, copied: its description comes from the message file.
  # Keys go to the window only once its pass has ended and it is active.
  wait_until 300 pass_ended || fail "trailview's pass did not end"
  activate "$window"
  xdotool key Return
  details=$(window_named "Prüfereignisdetails")
  if [ -n "$details" ]; then
    activate "$details"
    xdotool key ctrl+c
    wait_until 60 clipboard_filled
    fields=$(timeout 10 xclip -o -selection clipboard 2>/dev/null)
    description=$(sed -n '/^Beschreibung:/,$p' <<<"$fields" | sed '1s/^Beschreibung: *//' | tr -d '\n')
    [ -n "$description" ] || fail "the details have no description (message files not found?): '$fields'"
    xdotool key Escape
    wait_until 60 window_gone "$details" || fail "Escape did not close the details"
  else
    fail "Enter opened no details"
  fi
  activate "$window"
  xdotool key F1
  [ -n "$(window_named "Hilfe für Protokolldienstprogramm")" ] || fail "F1 opened no help window"
  activate "$window"
  xdotool key F3
  timeout 60 tail --pid="$program_pid" -f /dev/null || fail "trailview did not end on F3"
fi
if [ "$failures" -gt 0 ]; then
  echo "windows on the screen:"
  for shown in $(xdotool search --onlyvisible --name . 2>/dev/null); do window_title "$shown"; done
fi

[ "$failures" -eq 0 ] && echo "passed"
exit $((failures > 0))
