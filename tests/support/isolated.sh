#!/usr/bin/env bash
# Runs an end-to-end test in namespaces of its own, so that several run at
# once: its own network (loopback up: the demo server's, push and aria2's
# fixed ports are its own), its own processes (the client ends every
# aria2c.exe it can see) and its own /tmp (X displays' lock files and sockets,
# temporary folders), with a fresh HOME and XDG_RUNTIME_DIR. Everything it
# started ends with it. Needs root, as the sandbox the suite runs in has.
# usage: isolated.sh command [args...]
set -euo pipefail
exec unshare --net --pid --fork --kill-child --mount --mount-proc bash -c '
  set -euo pipefail
  ip link set lo up
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  mkdir -m 1777 /tmp/.X11-unix
  HOME=$(mktemp -d)
  XDG_RUNTIME_DIR=$(mktemp -d)
  export HOME XDG_RUNTIME_DIR
  "$@"
' isolated "$@"
