#!/usr/bin/env bash
# The window framework's and the message boxes' tests again under
# AddressSanitizer: control trees, images and windows must be freed exactly
# once, and nothing may be left behind but the libraries' own caches.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target dui_tests dialogs_tests
export LSAN_OPTIONS="suppressions=$PWD/tests/dui/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
./build-asan/bin/dui_tests --gtest_brief=1
./build-asan/bin/dialogs_tests --gtest_brief=1
