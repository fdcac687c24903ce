#!/usr/bin/env bash
# Runs the whole suite (scripts/test.sh, as CI does) while stress-ng keeps
# every core busy, as on a shared build machine or a teacher's laptop doing
# other work: a test that waits for the wrong thing, or too briefly, fails
# here. Prints the wall time and the load average at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
stress-ng --cpu "$(nproc)" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT
started=$(date +%s)
status=0
bash scripts/test.sh "$@" || status=$?
echo "test-under-load: exit $status after $(( $(date +%s) - started )) s;" \
     "load average $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
