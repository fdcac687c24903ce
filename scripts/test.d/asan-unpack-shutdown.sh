#!/usr/bin/env bash
# The client under AddressSanitizer quitting (sign-out, then the sign-in
# window closed) and closing while a big book unpacks: shut-down must never
# reach a deleted window object or state that the unpack thread reports to.
# Only the client's program folder is built.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-asan -DVELQUIN_ASAN=ON -DCMAKE_BUILD_TYPE=Debug \
  -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" >/dev/null
cmake --build build-asan -j"$(nproc)" --target Velquin.exe skins aria2_folders x11_capture skin_layout
reports="$PWD/build-asan/asan-unpack-shutdown"
rm -f "$reports".*
cd tests/e2e
# The desktop libraries keep what they allocate until the end: leaks are not
# this run's question. A report ends the client, which the test then sees.
# The report path is quoted: the checkout's may hold a blank.
if ! ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:log_path='$reports'" \
  VELQUIN_BUILD_DIR="$PWD/../../build-asan" VELQUIN_SOURCE_DIR="$PWD/../.." \
  bash ../../scripts/sandbox.sh python3 -m unittest -v -k test_quitting_during_an_unpack -k test_closing_the_main_window_during \
  test_book_lifecycle; then
  cat "$reports".* 2>/dev/null || true
  exit 1
fi
