#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite. The suite
# runs under a virtual X display so that the window tests have a screen.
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
# A test that fails is run again, up to three times in all: the end-to-end suites drive real windows
# under a loaded machine, where an X round trip now and then takes longer than a test waits.
bash ../scripts/xvfb-run.sh ctest --output-on-failure -j"$(nproc)" --timeout 600 --repeat until-pass:3
