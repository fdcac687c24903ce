#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. The suite
# runs in a sandbox of its own (scripts/sandbox.sh: process and network
# namespaces, a private virtual display), so that runs on one machine do not
# meet.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# Further suites (other build configurations) live in scripts/test.d/.
for extra in scripts/test.d/*.sh; do
  [ -e "$extra" ] || continue
  bash "$extra"
done
cd build
# Every test runs once: a test that fails is a fault to find, in the program
# or in the test, never one to hide behind a second try.
bash ../scripts/sandbox.sh ctest --output-on-failure -j"$(nproc)" --timeout 1200
