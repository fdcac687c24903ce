#!/usr/bin/env bash
# The window framework's tests again under ThreadSanitizer: its shared state
# belongs to the UI thread, and a data race with the window layer's threads
# or a use from another thread must fail the suite.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DVELQUIN_WERROR="${VELQUIN_WERROR:-OFF}" -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
# The build runs the instrumented picture maker too, so the suppressions
# apply from here on.
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tests/dui/tsan.supp"
cmake --build build-tsan -j"$(nproc)" --target dui_tests
# Without address-space randomisation, as ThreadSanitizer's fixed memory
# layout needs on kernels with high mmap entropy; on a virtual display.
bash scripts/sandbox.sh setarch "$(uname -m)" -R ./build-tsan/bin/dui_tests --gtest_brief=1
