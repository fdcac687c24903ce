#!/usr/bin/env bash
# The window framework's and the message boxes' tests again under
# AddressSanitizer, on a virtual display so that the drawing code that talks
# to X runs too: control trees, images and windows must be freed exactly
# once, and nothing may be left behind but the libraries' named caches.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target dui_tests dui_display_tests dialogs_tests
export LSAN_OPTIONS="suppressions=$PWD/tests/dui/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
for suite in dui_tests dui_display_tests dialogs_tests; do
  bash scripts/sandbox.sh "./build-asan/bin/$suite" --gtest_brief=1
done
