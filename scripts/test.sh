#!/usr/bin/env bash
# Installs what is missing, builds and runs the test suite.
#   scripts/test.sh              plain build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan       ThreadSanitizer build in build-tsan/ of the tests labelled "tsan" only
#                                (senvara_add_gtest ... LABELS tsan: the transport, channel and client tests)
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh"

# Unoptimised builds: they compile about twice as fast, which keeps CI short on small machines. The
# fuzzing build (scripts/fuzz.sh) covers the optimised inbound path.
build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=Debug)
if [[ "${1:-}" == "--sanitize" ]]; then
    build_dir=build-asan
    cmake_args+=(-DSENVARA_SANITIZE=ON)
    # Any sanitizer report fails the test that caused it.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
build_target=()
ctest_args=()
if [[ "${1:-}" == "--tsan" ]]; then
    build_dir=build-tsan
    cmake_args+=(-DSENVARA_TSAN=ON)
    build_target=(--target senvara_tsan_tests)
    ctest_args=(-L tsan)
    # libzmq is not instrumented: its own lock-free queues hand messages between threads unseen.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan.supp"
fi

jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs" "${build_target[@]}"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 300 "${ctest_args[@]}"
