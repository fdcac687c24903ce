#!/usr/bin/env bash
# Suites again under AddressSanitizer, on a virtual display (scripts/sandbox.sh)
# so that the drawing code that talks to X runs too. The window framework and
# the message boxes: control trees, images and windows are freed exactly once.
# The client's data paths: Un7z over good, cut and hostile archives, the
# download list file, bad server replies and the record files never read or
# write past a buffer. Nothing may be left behind but the libraries' named
# caches (tests/dui/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/../.."
suites=(dui_tests dui_display_tests dialogs_tests unzorb_tests books_unit_tests services_tests)
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target "${suites[@]}"
# Paths in the options are quoted: the checkout's may hold a blank.
export LSAN_OPTIONS="suppressions='$PWD/tests/dui/lsan.supp':print_suppressions=0"
# Full stacks through libraries without frame pointers, so that the named
# caches are seen as such.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=40
for suite in "${suites[@]}"; do
  bash scripts/sandbox.sh "./build-asan/bin/$suite" --gtest_brief=1
done
