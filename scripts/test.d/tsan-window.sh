#!/usr/bin/env bash
# The window layer's tests again under ThreadSanitizer: message queues, sent
# calls, timers and hooks are shared between threads, and a data race there
# must fail the suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target winapi_window_tests window_probe
# Without address-space randomisation, as ThreadSanitizer's fixed memory
# layout needs on kernels with high mmap entropy; on a virtual display.
TSAN_OPTIONS=halt_on_error=1 bash scripts/sandbox.sh setarch "$(uname -m)" -R \
  ./build-tsan/bin/winapi_window_tests --gtest_brief=1
