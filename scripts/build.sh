#!/usr/bin/env bash
# Configures and builds into build/ (the program folder is build/dist/).
# VELQUIN_WERROR=ON in the environment (CI sets it) makes a warning an error.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" "$@" >/dev/null
cmake --build build -j"$(nproc)"
