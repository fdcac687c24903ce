#!/usr/bin/env bash
# Suites again under ThreadSanitizer, in the sandbox (scripts/sandbox.sh: a
# virtual display, and aria2's and the demo server's ports of its own); a
# data race or a use from the wrong thread fails the run. The window layer:
# message queues, sent calls, timers and hooks are shared between threads.
# The window framework: its shared state belongs to the UI thread. The
# client: the push connection's socket thread, the unpack thread's hand-over
# to the window and the download poll against a real aria2. The page bridge is
# left out: it runs inside WebKitGTK, JavaScriptCore and GLib, which are not
# instrumented, so their own locking shows as races of theirs.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# The build runs the instrumented picture maker too, so the suppressions
# apply from here on.
# Paths in the options are quoted: the checkout's may hold a blank.
export TSAN_OPTIONS="halt_on_error=1:suppressions='$PWD/tests/dui/tsan.supp'"
cmake --build build-tsan -j"$(nproc)" --target winapi_window_tests window_probe dui_tests \
  push_connection_tests books_unit_tests engine_aria2_tests
# Without address-space randomisation, as ThreadSanitizer's fixed memory
# layout needs on kernels with high mmap entropy.
run() { bash scripts/sandbox.sh setarch "$(uname -m)" -R "./build-tsan/bin/$1" --gtest_brief=1 "${@:2}"; }
run winapi_window_tests
run dui_tests
run push_connection_tests
run books_unit_tests --gtest_filter='UnpackThread.*:DownloadMachine.*'
run engine_aria2_tests
