#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1920 x 1080, 24 bits) and ends the display afterwards.
# xvfb-run waits for the server's start-up signal, which a loaded machine can lose, leaving it waiting
# forever; here the server hands its display number back through -displayfd once it accepts clients.
# usage: scripts/xvfb-run.sh command [args...]
set -uo pipefail
dir=$(mktemp -d)
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
xpid=$!
for _ in $(seq 1 300); do
  [ -s "$dir/display" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
display=$(head -n 1 "$dir/display" 2>/dev/null)
if [ -z "$display" ]; then
  echo "xvfb-run.sh: the virtual display did not start" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
