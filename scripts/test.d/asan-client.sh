#!/usr/bin/env bash
# The client's data paths again under AddressSanitizer: Un7z over good, cut
# and hostile archives, the download list file and the record files must
# never read or write past a buffer nor leak.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target unzorb_tests books_unit_tests services_tests
export LSAN_OPTIONS="suppressions=$PWD/tests/dui/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
for suite in unzorb_tests books_unit_tests services_tests; do
  bash scripts/sandbox.sh "./build-asan/bin/$suite" --gtest_brief=1
done
