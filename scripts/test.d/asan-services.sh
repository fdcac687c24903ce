#!/usr/bin/env bash
# The client services' tests again under AddressSanitizer: bad replies, huge
# replies, overlong fields and cut record files must never read or write
# past a buffer.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target services_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ./build-asan/bin/services_tests --gtest_brief=1
