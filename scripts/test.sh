#!/usr/bin/env bash
# Installs what is missing, builds and runs the test suite.
#   scripts/test.sh              plain build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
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

jobs=$(nproc)
cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 300
