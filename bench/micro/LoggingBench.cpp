// Log calls as the transport will make them on every frame: at a disabled level (TRACE under the
// default INFO), which should cost next to nothing on any number of threads, and at an enabled level
// into the real file, where threads should meet only in the appender.
#include <benchmark/benchmark.h>

#include "support/logging/Log.h"

namespace Qelt::Senvara::Bench {
namespace {

template <log4cplus::LogLevel level>
void logCall(benchmark::State& state) {
    int frame = 0;
    for (auto _ : state) {
        SENVARA_LOG(abiLogModule, level, "received frame " << frame << " of " << 1024 << " bytes");
        ++frame;
    }
    benchmark::DoNotOptimize(frame);
}

BENCHMARK(logCall<log4cplus::TRACE_LOG_LEVEL>)->Name("Log/disabledLevel")->ThreadRange(1, 4)->UseRealTime();
BENCHMARK(logCall<log4cplus::WARN_LOG_LEVEL>)->Name("Log/enabledLevel")->ThreadRange(1, 4)->UseRealTime();

}  // namespace
}  // namespace Qelt::Senvara::Bench
