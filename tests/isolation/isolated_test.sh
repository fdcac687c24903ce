#!/usr/bin/env bash
# tests/support/isolated.sh run from a checkout under /tmp, with a blank in
# its path and the build folder beside it: each test inside sees its working
# folder, its checkout and its build folder, and two tests started at once
# each have a display and a /tmp of their own that the other does not see.
# Needs root (the sandbox).
# usage: isolated_test.sh                        the test
#        isolated_test.sh suite NAME OTHER       one test, inside isolated.sh
set -euo pipefail
HANG_GUARD=120

# wait_for WHAT COMMAND...: polls COMMAND until it succeeds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq $((HANG_GUARD * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  echo "gave up waiting for $what" >&2
  return 1
}

# One test inside isolated.sh, working in <checkout>/tests/e2e. The build
# folder is where the two meet: each leaves its marks there and waits for
# the other's.
suite() {
  local name=$1 other=$2 shared=$VELQUIN_BUILD_DIR checkout
  checkout=$(cd ../.. && pwd)
  [ "$PWD" = "$checkout/tests/e2e" ]
  [ -f "$checkout/tests/support/isolated.sh" ]
  echo "$name" >"$shared/seen-$name"

  # A display as the end-to-end harness starts one: Xvfb takes a free
  # number and hands it back once it accepts clients.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$shared/display-$name" \
    2>"$shared/xvfb-$name.log" &
  wait_for "$name's display" test -s "$shared/display-$name"
  export DISPLAY=":$(head -n 1 "$shared/display-$name")"
  xprop -root -f VELQUIN_SUITE 8s -set VELQUIN_SUITE "$name"
  echo "$name" >/tmp/velquin-suite
  touch "$shared/marked-$name"
  wait_for "$other's marks" test -e "$shared/marked-$other"

  # Both have marked their display's root window and a file of the same
  # name in /tmp: each still reads its own, and the other's display number
  # leads to no display bearing the other's mark.
  local mark
  mark=$(xprop -root VELQUIN_SUITE)
  [ "$mark" = "VELQUIN_SUITE(STRING) = \"$name\"" ] || {
    echo "$name: the root window shows $mark" >&2
    return 1
  }
  [ "$(cat /tmp/velquin-suite)" = "$name" ] || {
    echo "$name: /tmp/velquin-suite holds $(cat /tmp/velquin-suite)" >&2
    return 1
  }
  if DISPLAY=":$(head -n 1 "$shared/display-$other")" xprop -root VELQUIN_SUITE 2>/dev/null |
    grep -qF "\"$other\""; then
    echo "$name: the display of $other is reachable" >&2
    return 1
  fi
  # Both displays live until both have looked.
  touch "$shared/done-$name"
  wait_for "$other to finish" test -e "$shared/done-$other"
}

main() {
  local here checkout build status=0
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  root=$(mktemp -d "/tmp/isolated test.XXXXXX")
  trap 'rm -rf "$root"' EXIT
  checkout="$root/check out"
  build="$root/build folder"
  mkdir -p "$checkout/tests/support" "$checkout/tests/isolation" "$checkout/tests/e2e" "$build"
  cp "$here/tests/support/isolated.sh" "$checkout/tests/support/"
  cp "${BASH_SOURCE[0]}" "$checkout/tests/isolation/"
  cd "$checkout/tests/e2e"
  export VELQUIN_BUILD_DIR=$build
  local run=("$checkout/tests/support/isolated.sh" bash "$checkout/tests/isolation/isolated_test.sh")
  bash "${run[@]}" suite one two >"$build/one.log" 2>&1 &
  local one=$!
  bash "${run[@]}" suite two one >"$build/two.log" 2>&1 &
  local two=$!
  wait "$one" || { echo "suite one failed:"; cat "$build/one.log"; status=1; }
  wait "$two" || { echo "suite two failed:"; cat "$build/two.log"; status=1; }
  for name in one two; do
    [ "$(cat "$build/seen-$name" 2>/dev/null)" = "$name" ] || {
      echo "suite $name left nothing in the build folder"
      status=1
    }
  done
  return "$status"
}

if [ "${1:-}" = suite ]; then
  suite "$2" "$3"
else
  main
fi
