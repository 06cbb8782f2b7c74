#!/usr/bin/env bash
# Fuzzes the inbound path (frame bytes in, typed message or a clean error out) with clang's libFuzzer
# under AddressSanitizer and UndefinedBehaviorSanitizer, for a bounded time. Any finding fails the run.
#   scripts/fuzz.sh              60 seconds
#   scripts/fuzz.sh 300          300 seconds
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh"

seconds=${1:-60}
build_dir=${SENVARA_FUZZ_BUILD_DIR:-build-fuzz}
seeds=tests/abi/serialization/fuzz/corpus

# The libraries get coverage instrumentation; only the fuzz target links libFuzzer's main.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSENVARA_FUZZ=ON \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers"
cmake --build "$build_dir" --target fuzz_inbound --parallel "$(nproc)"

# New inputs go to a scratch corpus, never into the committed seeds.
work_corpus="$build_dir/fuzz-corpus"
artifacts="$build_dir/fuzz-artifacts/"
mkdir -p "$work_corpus" "$artifacts"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build_dir/tests/abi/serialization/fuzz/fuzz_inbound" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$work_corpus" "$seeds"
