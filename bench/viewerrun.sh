# Sourced by bench/startup and bench/remote: a virtual display for the
# viewers, one measured run of a command, and the median of figures.
# Expects $work (a temporary directory the caller removes).

# REALTIME=1: every measured program (the display server and the services
# included) runs at the same real-time priority where the system allows it,
# so that other work of the machine does not cut into a run; REALTIME=0: at
# the normal priority. A script sets its default in realtime_default.
realtime=()
if [ "${REALTIME:-${realtime_default:-0}}" = 1 ] && chrt -f 1 true 2>/dev/null; then realtime=(chrt -f 1); fi
echo "priority: ${realtime[*]:-normal}"

# Starts Xvfb on a free display and exports DISPLAY; stop_display ends it.
start_display() {
  "${realtime[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=:$(cat "$work/display")
}
stop_display() {
  if [ -n "${xvfb:-}" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  xvfb=
}

# Runs one command; prints "seconds peak-KiB cpu-seconds": the seconds up to
# the trace's "painted" line when the command writes one (else up to its end),
# the process's peak memory, and its user and system time over its whole run.
measure() {
  local start end painted peak cpu
  start=$EPOCHREALTIME
  /usr/bin/time -f '%M %U %S' -o "$work/peak" "${realtime[@]}" "$@" >/dev/null 2>"$work/trace" || true
  end=$EPOCHREALTIME
  painted=$(awk '$1 == "trace" && $2 == "painted" { print $3 }' "$work/trace")
  read -r peak user system < <(tail -n 1 "$work/peak")
  awk -v s="$start" -v e="${painted:-$end}" -v p="$peak" -v u="$user" -v y="$system" \
    'BEGIN { printf "%.3f %d %.2f\n", e - s, p, u + y }'
}

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
