// The client's own receive path over loopback TCP: a sender thread binds a PAIR socket and pushes the same
// frame as fast as it is taken; the library case receives through the inbound transport of a monitored
// client socket (wake-ups and the lost-peer watch included, as the client's reader thread does) and turns
// the frame into a typed object; the bare case connects a plain PAIR socket and parses the frame bare.
#include <benchmark/benchmark.h>

#include <zmq.hpp>

#include <memory>
#include <string>
#include <vector>

#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "bench/micro/BenchMessages.h"
#include "bench/micro/FrameSender.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqSocketBuilder.h"

namespace Qelt::Senvara::Bench {
namespace {

constexpr char loopbackAnyPort[] = "tcp://127.0.0.1:*";

void socketLibrary(benchmark::State& state) {
    auto context = std::make_shared<Abi::NerimContext>();
    auto sender = std::make_unique<FrameSender>(*static_cast<zmq::context_t*>(context->getTransportContext()),
                                                loopbackAnyPort, libraryFrame(sampleCognitiveLoad()),
                                                FrameSender::Side::bind);
    MessagingSystem::ZmqInboundTransport transport(
        MessagingSystem::ZmqSocketBuilder(context).buildMonitoredClientSocket(
            Abi::TransportLayer::TCP, MessagingSystem::Uri(sender->endpoint())));
    sender->start();
    Abi::ProtobufInboundMessageFactory factory;
    for (auto _ : state) {
        auto raw = transport.waitForNextMessage(-1);
        if (!raw) {
            state.SkipWithError("receive failed");
            break;
        }
        auto framed = factory.createSerializedMessage(std::move(raw));
        auto object = factory.toCognitiveLoad(*framed);
        benchmark::DoNotOptimize(object.get());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    sender.reset();
}

void socketBare(benchmark::State& state) {
    zmq::context_t context;
    auto sender = std::make_unique<FrameSender>(context, loopbackAnyPort, libraryFrame(sampleCognitiveLoad()),
                                                FrameSender::Side::bind);
    zmq::socket_t receiver(context, zmq::socket_type::pair);
    receiver.set(zmq::sockopt::linger, 0);
    receiver.connect(sender->endpoint());
    sender->start();
    for (auto _ : state) {
        zmq::message_t received;
        if (!receiver.recv(received) ||
            !bareParse<CognitiveLoad>(DataView(received.data<std::uint8_t>(), received.size()))) {
            state.SkipWithError("receive or parse failed");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    sender.reset();
}

BENCHMARK(socketLibrary)->Name("LoopbackSocket/CognitiveLoad/library")->UseRealTime();
BENCHMARK(socketBare)->Name("LoopbackSocket/CognitiveLoad/bare")->UseRealTime();

}  // namespace
}  // namespace Qelt::Senvara::Bench
