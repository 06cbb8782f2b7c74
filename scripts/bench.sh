#!/usr/bin/env bash
# Builds the benchmarks in Release (in build-bench/, the benchmark targets only) and runs them; each
# prints its library / bare ratios at the end: the micro-benchmarks, then the end-to-end program
# (the stand-in runtime streaming to a client, a bare receive loop and a receiver that only drains,
# in interleaved rounds; one to two minutes while the client is slow).
#   scripts/bench.sh             repeated runs; the ratios are of the medians
#   scripts/bench.sh --short     every benchmark once, very briefly, built in the Debug tree build/ that the
#                                test command made (only the benchmark programs are new there): for CI, to keep
#                                them building and running; the figures mean nothing and nothing is asserted
#   scripts/bench.sh -- ARGS     further arguments for the micro-benchmarks (--benchmark_filter=...)
set -euo pipefail
cd "$(dirname "$0")/.."

"$(dirname "$0")/install-deps.sh"

# Repetitions interleaved at random, so a change in the machine's load falls on library and bare alike.
run_args=(--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
          --benchmark_report_aggregates_only=true --benchmark_min_time=0.1)
e2e_args=()
# Every wait in the end-to-end program is bounded; this bounds the whole run besides.
e2e_bound=900
build_dir=build-bench
cmake_args=(-DCMAKE_BUILD_TYPE=Release -DSENVARA_BUILD_TESTS=OFF)
if [[ "${1:-}" == "--short" ]]; then
    run_args=(--benchmark_min_time=0.00001)
    e2e_args=(--short)
    e2e_bound=120
    build_dir=build
    cmake_args=(-DCMAKE_BUILD_TYPE=Debug)
    shift
fi
[[ "${1:-}" == "--" ]] && shift

cmake -S . -B "$build_dir" -G Ninja "${cmake_args[@]}" -DSENVARA_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$(nproc)" --target senvara_bench_micro senvara_bench_e2e

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
"$build_dir/bench/micro/senvara_bench_micro" "${run_args[@]}" "$@"
echo
timeout --kill-after=10 "$e2e_bound" "$build_dir/bench/e2e/senvara_bench_e2e" "${e2e_args[@]}"
