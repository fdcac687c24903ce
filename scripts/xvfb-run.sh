#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1920 x 1080, 24 bits) and ends the display afterwards.
# xvfb-run waits for the server's start-up signal, which a loaded machine can lose, leaving it waiting
# forever; here the server hands its display number back through -displayfd once it accepts clients.
# The display number is drawn at random rather than the lowest free one: a server in another process
# namespace (parallel test runs) takes our lock file for a stale one, as our process id means nothing
# there, and claims the same number, after which our clients' connections hang.
# -noreset: the server keeps its listeners when its last client leaves; a reset that finds its
# socket file replaced makes a new listener and then leaves new clients' connections unanswered.
# usage: scripts/xvfb-run.sh command [args...]
set -uo pipefail
dir=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# Starts Xvfb on display $1; true once it accepts clients.
start_server() {
  : >"$dir/display"
  Xvfb ":$1" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
  xpid=$!
  for _ in $(seq 1 300); do
    [ -s "$dir/display" ] && return 0
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  xpid=
  return 1
}

display=
for _ in $(seq 1 20); do
  number=$(( (RANDOM * 32768 + RANDOM) % 50000 + 1000 ))
  [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
  if start_server "$number"; then
    display=$(head -n 1 "$dir/display")
    break
  fi
done
if [ -z "$display" ]; then
  echo "xvfb-run.sh: the virtual display did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
