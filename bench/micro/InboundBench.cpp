// Inbound, per frame: frame bytes to a typed message object through the inbound factory, beside a bare
// parse of header and body into the generated classes. Both read the same bytes in place.
#include <benchmark/benchmark.h>

#include <zmq.hpp>

#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "bench/micro/BenchMessages.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"

namespace Qelt::Senvara::Bench {
namespace {

template <typename T>
using ToOperation = std::unique_ptr<T> (Abi::ProtobufInboundMessageFactory::*)(const Abi::IMessage&);

// A received frame as the transport hands it on: a ZeroMQ message, here over the frame's bytes
// without copying them (a message over constant data).
template <typename T>
void inboundLibrary(benchmark::State& state, T (*sample)(), ToOperation<T> to) {
    std::vector<std::uint8_t> frame = libraryFrame(sample());
    Abi::ProtobufInboundMessageFactory factory;
    for (auto _ : state) {
        auto received = std::make_unique<zmq::message_t>(frame.data(), frame.size(), nullptr);
        auto framed = factory.createSerializedMessage(
            std::make_unique<MessagingSystem::ZmqIndexedRawMessage>(std::move(received)));
        auto object = (factory.*to)(*framed);
        benchmark::DoNotOptimize(object.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

template <typename T>
void inboundBare(benchmark::State& state, T (*sample)()) {
    std::vector<std::uint8_t> frame = libraryFrame(sample());
    const DataView bytes(frame.data(), frame.size());
    for (auto _ : state) {
        if (!bareParse<T>(bytes)) {
            state.SkipWithError("the frame does not parse");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * frame.size()));
}

using Factory = Abi::ProtobufInboundMessageFactory;

BENCHMARK_CAPTURE(inboundLibrary, CognitiveLoad, sampleCognitiveLoad, &Factory::toCognitiveLoad)
    ->Name("Inbound/CognitiveLoad/library");
BENCHMARK_CAPTURE(inboundBare, CognitiveLoad, sampleCognitiveLoad)->Name("Inbound/CognitiveLoad/bare");
BENCHMARK_CAPTURE(inboundLibrary, HeartRate, sampleHeartRate, &Factory::toHeartRate)
    ->Name("Inbound/HeartRate/library");
BENCHMARK_CAPTURE(inboundBare, HeartRate, sampleHeartRate)->Name("Inbound/HeartRate/bare");
BENCHMARK_CAPTURE(inboundLibrary, CameraImage, sampleCameraImage, &Factory::toCameraImage)
    ->Name("Inbound/CameraImage100kB/library");
BENCHMARK_CAPTURE(inboundBare, CameraImage, sampleCameraImage)->Name("Inbound/CameraImage100kB/bare");

}  // namespace
}  // namespace Qelt::Senvara::Bench
