#!/usr/bin/env bash
# Runs an end-to-end test in namespaces of its own, so that several run at
# once and meet neither each other nor the rest of the suite: its own network
# (loopback up: the demo server's, push and aria2's fixed ports are its own),
# its own processes (the client ends every aria2c.exe it can see) and its own
# /tmp, with a fresh HOME and XDG_RUNTIME_DIR (the window registry).
# The private /tmp keeps the X displays the test starts apart from all
# others: a display's lock file names its server's process id, which a
# server in another process namespace cannot check, so in a shared /tmp it
# takes the lock for stale, claims the same number and replaces our socket
# file /tmp/.X11-unix/X<n>. It holds the test's temporary files too.
# The folders the test works with stay where they are when they lie under
# /tmp: its working folder, this script's checkout and the build folder
# (VELQUIN_BUILD_DIR) are bound back into the private /tmp at their own paths.
# Everything the test started ends with it. Needs root, as the sandbox the
# suite runs in has.
# usage: isolated.sh command [args...]
set -euo pipefail
private=$(mktemp -d "${TMPDIR:-/tmp}/isolated.XXXXXX")
# The folders bound back are mounts of the test's namespace only: out here
# they are empty folders, removed with the rest.
trap 'rm -rf "$private"' EXIT
checkout=$(cd "$(dirname "$0")/../.." && pwd -P)
status=0
unshare --net --pid --fork --kill-child --mount --mount-proc bash -c '
  set -euo pipefail
  ip link set lo up
  private=$1
  checkout=$2
  shift 2
  chmod 1777 "$private"
  for folder in "$checkout" "${VELQUIN_BUILD_DIR:-}" "$PWD"; do
    [ -n "$folder" ] || continue
    folder=$(cd "$folder" && pwd -P)
    case $folder in
      /tmp/*)
        mkdir -p "$private${folder#/tmp}"
        mount --bind "$folder" "$private${folder#/tmp}"
        ;;
    esac
  done
  mount --rbind "$private" /tmp
  # The working folder again by its path, now on the private /tmp.
  cd "$PWD"
  mkdir -m 1777 /tmp/.X11-unix
  HOME=$(mktemp -d)
  XDG_RUNTIME_DIR=$(mktemp -d)
  export HOME XDG_RUNTIME_DIR
  unset TMPDIR
  "$@"
' isolated "$private" "$checkout" "$@" || status=$?
exit "$status"
