#!/usr/bin/env bash
# A client built with one edition fixed ("hm"): every program folder, with an
# edition marker in its path or without, signs in with that edition's subject.
# Only what the edition test runs is built (the other objects come from the
# compiler cache when there is one).
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-edition -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQUIN_FIXED_EDITION=hm \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-edition -j"$(nproc)" --target Velquin.exe skins aria2_folders x11_capture skin_layout
cd tests/e2e
VELQUIN_BUILD_DIR="$PWD/../../build-edition" VELQUIN_SOURCE_DIR="$PWD/../.." \
  bash ../../scripts/sandbox.sh python3 -m unittest -v test_editions
