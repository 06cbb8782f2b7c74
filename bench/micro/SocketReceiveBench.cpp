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
#include "messaging/frames/ZmqIndexedRawMessage.h"
#include "messaging/transport/NerimContext.h"
#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/utils/ThreadOwner.h"

namespace Qelt::Senvara::Bench {
namespace {

constexpr int sendTimeoutMs = 20;

// Sends the frame over and over until stopped from a bound socket; the send time-out lets it see the stop
// while the receiver has gone. Only its thread uses the socket once started.
class BoundFrameSender final : public Utils::ThreadOwner {
public:
    BoundFrameSender(zmq::context_t& context, std::vector<std::uint8_t> frame)
        : ThreadOwner("bench-sender"), socket_(context, zmq::socket_type::pair), frame_(std::move(frame)) {
        socket_.set(zmq::sockopt::linger, 0);
        socket_.set(zmq::sockopt::sndtimeo, sendTimeoutMs);
        socket_.bind("tcp://127.0.0.1:*");
    }

    ~BoundFrameSender() override {
        stop();
        join();
    }

    std::string endpoint() const { return socket_.get(zmq::sockopt::last_endpoint); }

private:
    void run() override {
        while (isRunning()) {
            (void)socket_.send(zmq::buffer(frame_), zmq::send_flags::none);
        }
    }

    zmq::socket_t socket_;
    const std::vector<std::uint8_t> frame_;
};

void socketLibrary(benchmark::State& state) {
    auto context = std::make_shared<Abi::NerimContext>();
    auto sender = std::make_unique<BoundFrameSender>(*static_cast<zmq::context_t*>(context->getTransportContext()),
                                                     libraryFrame(sampleCognitiveLoad()));
    MessagingSystem::ZmqInboundTransport transport(MessagingSystem::ZmqSocketBuilder(context).buildMonitoredClientSocket(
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
    auto sender = std::make_unique<BoundFrameSender>(context, libraryFrame(sampleCognitiveLoad()));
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
