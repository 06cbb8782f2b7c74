// Outbound, per frame: a message object to a frame through the outbound factory, beside bare filling,
// sizing and serializing of the generated classes into one buffer of the same layout.
#include <benchmark/benchmark.h>

#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "bench/micro/BenchMessages.h"

namespace Qelt::Senvara::Bench {
namespace {

// The frame size is taken from the last serialized frame and multiplied by the iteration count for
// the bytes-processed rate.
template <typename T>
void outboundLibrary(benchmark::State& state, T (*sample)()) {
    const T message = sample();
    Abi::ProtobufOutboundMessageFactory factory;
    std::size_t size = 0;
    for (auto _ : state) {
        auto framed = factory.serialize(message, senderText, destinationText);
        size = framed->getMessageData().size();
        benchmark::DoNotOptimize(framed.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// bareFrame sets size on every call. The buffer it returns is freed at the end of each iteration,
// so both allocation and release are inside the timing.
template <typename T>
void outboundBare(benchmark::State& state, T (*sample)()) {
    const T message = sample();
    std::size_t size = 0;
    for (auto _ : state) {
        auto frame = bareFrame(message, size);
        benchmark::DoNotOptimize(frame.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Each pair differs only in its "/library" or "/bare" ending, which is what RatioReporter matches
// to build its ratio table.
BENCHMARK_CAPTURE(outboundLibrary, CognitiveLoad, sampleCognitiveLoad)->Name("Outbound/CognitiveLoad/library");
BENCHMARK_CAPTURE(outboundBare, CognitiveLoad, sampleCognitiveLoad)->Name("Outbound/CognitiveLoad/bare");
BENCHMARK_CAPTURE(outboundLibrary, HeartRate, sampleHeartRate)->Name("Outbound/HeartRate/library");
BENCHMARK_CAPTURE(outboundBare, HeartRate, sampleHeartRate)->Name("Outbound/HeartRate/bare");
BENCHMARK_CAPTURE(outboundLibrary, CameraImage, sampleCameraImage)->Name("Outbound/CameraImage100kB/library");
BENCHMARK_CAPTURE(outboundBare, CameraImage, sampleCameraImage)->Name("Outbound/CameraImage100kB/bare");

}  // namespace
}  // namespace Qelt::Senvara::Bench
