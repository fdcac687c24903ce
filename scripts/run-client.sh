#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts the demo courseware
# server unless one already answers, and runs the client against it. With an
# X display the client runs as usual. Without one it runs under Xvfb: signs
# in as the demo teacher through the real sign-in window with XTest input,
# saves screenshots to build/screenshots/run/ and quits the client cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT

if curl -s -o /dev/null --max-time 2 http://127.0.0.1:18080/; then
  echo "Using the courseware server already running on 127.0.0.1:18080."
else
  echo "Starting the demo courseware server (127.0.0.1: HTTP 18080, push 8888)."
  ready=$(mktemp)
  python3 tools/demo-server/server.py --quiet > "$ready" &
  server_pid=$!
  for _ in $(seq 600); do
    grep -qx ready "$ready" && break
    kill -0 "$server_pid" 2>/dev/null || { echo "The demo server did not start." >&2; exit 1; }
    sleep 0.1
  done
  rm -f "$ready"
fi

if [ -n "${DISPLAY:-}" ]; then
  echo "Starting the client (build/dist/Velquin.exe). Demo teacher: teacher / demo123."
  set +e
  build/dist/Velquin.exe
  status=$?
  set -e
  echo "The client ended with exit code $status."
  exit "$status"
fi

echo "No X display: running the client under Xvfb with the demo teacher's sign-in."
bash scripts/xvfb-run.sh python3 scripts/run_client_unattended.py
