#!/usr/bin/env bash
# The client's threaded parts again under ThreadSanitizer: the push
# connection's socket thread, the unpack thread's hand-over to the window,
# the download poll against a real aria2, and the page bridge between the
# browser and the window; a data race there must fail the suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/dui/tsan.supp"
cmake --build build-tsan -j"$(nproc)" \
  --target push_connection_tests books_unit_tests engine_aria2_tests browser_tests
# Without address-space randomisation, as ThreadSanitizer's fixed memory
# layout needs on kernels with high mmap entropy; in the sandbox for the
# display, aria2's fixed port and the demo server's.
run() { bash scripts/sandbox.sh setarch "$(uname -m)" -R "$@"; }
run ./build-tsan/bin/push_connection_tests --gtest_brief=1
run ./build-tsan/bin/books_unit_tests --gtest_brief=1 --gtest_filter='UnpackThread.*:DownloadMachine.*'
run ./build-tsan/bin/engine_aria2_tests --gtest_brief=1
run ./build-tsan/bin/browser_tests --gtest_brief=1 --gtest_filter='BridgeTest.*'
