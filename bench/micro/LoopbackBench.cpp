// A receive loop over a real PAIR socket on loopback TCP: a sender thread pushes the same frame as fast
// as the socket takes it; each iteration receives one frame and turns it into a typed object through the
// library's inbound path, or parses it bare. Throughput is the frames per second of the receiving side.
#include <benchmark/benchmark.h>

#include <zmq.hpp>

#include <memory>
#include <string>
#include <vector>

#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "bench/micro/BenchMessages.h"
#include "bench/micro/FrameSender.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"

namespace Qelt::Senvara::Bench {
namespace {

// The receiving socket, bound to a port the system picks, with its sender connected.
struct Loopback {
    explicit Loopback(std::vector<std::uint8_t> frame) : receiver(context, zmq::socket_type::pair) {
        receiver.set(zmq::sockopt::linger, 0);
        receiver.bind("tcp://127.0.0.1:*");
        sender = std::make_unique<FrameSender>(context, receiver.get(zmq::sockopt::last_endpoint),
                                               std::move(frame));
        sender->start();
    }

    zmq::context_t context;
    zmq::socket_t receiver;
    std::unique_ptr<FrameSender> sender;  // declared last: stopped and joined first
};

void loopbackLibrary(benchmark::State& state) {
    Loopback loopback(libraryFrame(sampleCognitiveLoad()));
    Abi::ProtobufInboundMessageFactory factory;
    for (auto _ : state) {
        auto received = std::make_unique<zmq::message_t>();
        if (!loopback.receiver.recv(*received)) {
            state.SkipWithError("receive failed");
            break;
        }
        auto framed = factory.createSerializedMessage(
            std::make_unique<MessagingSystem::ZmqIndexedRawMessage>(std::move(received)));
        auto object = factory.toCognitiveLoad(*framed);
        benchmark::DoNotOptimize(object.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void loopbackBare(benchmark::State& state) {
    Loopback loopback(libraryFrame(sampleCognitiveLoad()));
    for (auto _ : state) {
        zmq::message_t received;
        if (!loopback.receiver.recv(received) ||
            !bareParse<CognitiveLoad>(DataView(received.data<std::uint8_t>(), received.size()))) {
            state.SkipWithError("receive or parse failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(loopbackLibrary)->Name("LoopbackPair/CognitiveLoad/library")->UseRealTime();
BENCHMARK(loopbackBare)->Name("LoopbackPair/CognitiveLoad/bare")->UseRealTime();

}  // namespace
}  // namespace Qelt::Senvara::Bench
