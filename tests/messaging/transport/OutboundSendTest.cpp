// What the outbound transport tells its caller about each frame, and the send path of each message type.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "abi/messages/ControlSignals.h"
#include "abi/messages/DataVaultMessages.h"
#include "abi/messages/EyeFaceSceneMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "messaging/transport/ZmqClientSocket.h"
#include "messaging/transport/ZmqOutboundTransport.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/FullQueue.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using namespace std::chrono_literals;
using namespace Qelt::Senvara::Abi;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqOutboundTransport;
using Qelt::Testing::LogCapture;
using Qelt::Testing::PeerSocket;

template <typename T>
std::function<std::unique_ptr<const IMessage>()> framed(T message) {
    return
        [message] { return ProtobufOutboundMessageFactory().serializeMessage(message, "me", std::string()); };
}

std::string bytesOf(const IMessage& message) {
    const auto data = message.getMessageData();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Control messages wait for a peer that cannot take them yet; sensor data are dropped at once.
enum class SendPath { WaitsForThePeer, DroppedAtOnce };

struct OutboundCase {
    std::string name;
    std::function<std::unique_ptr<const IMessage>()> frame;
    SendPath path;
};

void PrintTo(const OutboundCase& test, std::ostream* out) {
    *out << test.name;
}

const std::vector<OutboundCase>& outboundCases() {
    static const std::vector<OutboundCase> cases{
        {"SubscriptionList", framed(SubscriptionList()), SendPath::WaitsForThePeer},
        {"ModuleControlSignalStop", framed(ModuleControlSignal(ModuleSignal::STOP)),
         SendPath::WaitsForThePeer},
        {"DataVaultActionStart", framed(DataVaultAction(DataVaultActionType::START_RECORDING)),
         SendPath::WaitsForThePeer},
        {"HeartRate", framed(HeartRate()), SendPath::DroppedAtOnce},
        {"EyeTracking", framed(EyeTracking()), SendPath::DroppedAtOnce},
    };
    return cases;
}

// The transport over a client PAIR socket connected over TCP to a raw peer that takes little before it
// reads, as the runtime's end of a data channel does when it stops reading.
class OutboundSend : public ::testing::TestWithParam<OutboundCase> {
protected:
    void SetUp() override {
        Qelt::Testing::keepReceiveQueueSmall(peer_);
        peer_.bindLoopback();
        auto socket = std::make_shared<ZmqClientSocket>(zmq::socket_type::pair,
                                                        Qelt::Testing::makeInterrupts(context_), context_);
        socket->connect(Uri(peer_.connectUri()));
        socket_ = socket;
        transport_ = std::make_unique<ZmqOutboundTransport>(socket_);
    }

    std::shared_ptr<NerimContext> context_ = Qelt::Testing::makeContext();
    PeerSocket peer_{Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    std::shared_ptr<ZmqClientSocket> socket_;
    std::unique_ptr<ZmqOutboundTransport> transport_;
};

TEST_P(OutboundSend, FrameThePeerTakesIsReportedSent) {
    const auto frame = GetParam().frame();
    EXPECT_TRUE(transport_->enqueueMessage(*frame));
    const auto received = peer_.receive(10s);
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->to_string(), bytesOf(*frame));
}

TEST_P(OutboundSend, FrameAFullPeerCannotTakeIsReportedDroppedAfterItsTypesWait) {
    // Filled with large control frames: they fail on the waiting path, which leaves the socket's one
    // immediate-send failure line unwritten for the frame under test.
    SubscriptionList many;
    many.getSubscriptions().assign(64, Subscription::forType<HeartRate>());
    const auto filler = framed(many)();
    ASSERT_TRUE(Qelt::Testing::fillUntilRefused([&] { return transport_->enqueueMessage(*filler); }));

    const auto frame = GetParam().frame();
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(transport_->enqueueMessage(*frame));
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (GetParam().path == SendPath::WaitsForThePeer) {
        // The poll before the send lasts its whole time-out when the peer stays full.
        EXPECT_GE(waited.count(), 45);
        EXPECT_TRUE(log.errors().empty());
    } else {
        // Only the immediate send writes this line (for the socket's first failure).
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"BaseZmqSocket.sendMsg error: failed to send message"});
    }
}

TEST_P(OutboundSend, FrameForAClosedSocketIsReportedDropped) {
    socket_->close();
    LogCapture log;
    EXPECT_FALSE(transport_->enqueueMessage(*GetParam().frame()));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"Not connected. Message not sent"});
}

INSTANTIATE_TEST_SUITE_P(Types, OutboundSend, ::testing::ValuesIn(outboundCases()),
                         [](const ::testing::TestParamInfo<OutboundCase>& info) { return info.param.name; });

}  // namespace
