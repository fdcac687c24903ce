#!/usr/bin/env bash
# Runs a command (from the current folder) in private PID, network and mount
# namespaces with loopback up, with its own HOME and XDG_RUNTIME_DIR, on a
# private virtual display (scripts/xvfb-run.sh). The client ends every
# aria2c.exe it can see and finds windows by title across processes, and the
# tests use fixed ports: inside the sandbox a run neither reaches nor is
# reached by another run on the same machine. Needs root (CI runs as root).
# usage: scripts/sandbox.sh command [args...]
set -euo pipefail
scripts=$(cd "$(dirname "$0")" && pwd)
exec unshare --net --pid --fork --mount --mount-proc bash -c '
  set -euo pipefail
  ip link set lo up
  HOME=$(mktemp -d /tmp/sandbox-home.XXXXXX)
  XDG_RUNTIME_DIR=$(mktemp -d /tmp/sandbox-run.XXXXXX)
  chmod 700 "$XDG_RUNTIME_DIR"
  export HOME XDG_RUNTIME_DIR
  trap "rm -rf \"\$HOME\" \"\$XDG_RUNTIME_DIR\"" EXIT
  scripts=$1
  shift
  bash "$scripts/xvfb-run.sh" "$@"
' sandbox "$scripts" "$@"
