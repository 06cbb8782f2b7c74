/*
 * Checks the ZeroMQ inbound and outbound transports over one inproc PAIR connection, with a raw
 * peer socket at the far end. Each fixture binds the peer to a fresh inproc URI and connects a
 * single client socket to it, and both transports in a test share that socket. The tests cover
 * bytes passing through unchanged in both directions, null results for an empty wait or an empty
 * frame, a SerializationError for a zero header, the not-connected state on both sides after a
 * close, and the refusal of null sockets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "abi/messages/ControlSignals.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqOutboundTransport.h"
#include "messaging/transport/ZmqServerSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using namespace std::chrono_literals;
using Qelt::Senvara::Abi::ModuleControlSignal;
using Qelt::Senvara::Abi::ModuleSignal;
using Qelt::Senvara::Abi::NotConnectedError;
using Qelt::Senvara::Abi::ProtobufOutboundMessageFactory;
using Qelt::Senvara::Abi::SerializationError;
using Qelt::Senvara::MessagingSystem::BaseZmqSocket;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqInboundTransport;
using Qelt::Senvara::MessagingSystem::ZmqOutboundTransport;
using Qelt::Senvara::MessagingSystem::ZmqServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::LogCapture;
using Qelt::Testing::makeInterrupts;

// Transports over one end of a connected inproc PAIR; the raw peer is the other end.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A unique inproc URI per test keeps fixtures from reaching each other's sockets.
        const Uri endpoint = ZmqSocketBuilder::createUniqueInprocUri();
        peer_.socket().bind(endpoint.toString());
        auto client = std::make_shared<ZmqClientSocket>(zmq::socket_type::pair, makeInterrupts(context_), context_);
        client->connect(endpoint);
        socket_ = client;
    }

    // Declared before peer_ because peer_ is built from this context's ZeroMQ context, and members
    // are initialized in declaration order.
    std::shared_ptr<Qelt::Senvara::Abi::NerimContext> context_ = Qelt::Testing::makeContext();
    Qelt::Testing::PeerSocket peer_{Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    // Shared so that both transports in a test use one socket, and closing it through either side
    // is seen by both.
    std::shared_ptr<BaseZmqSocket> socket_;
};

TEST_F(TransportTest, FrameSentIsTheFrameReceived) {
    ZmqOutboundTransport outbound(socket_);
    const auto framed =
        ProtobufOutboundMessageFactory().serialize(ModuleControlSignal(ModuleSignal::READY), "me", "");
    outbound.enqueueMessage(*framed);
    // The peer must receive exactly these bytes, which are the whole framed message and not just
    // its body.
    const auto bytes = framed->getMessageData();
    const auto received = peer_.receive();
    ASSERT_TRUE(received.has_value());
    EXPECT_EQ(received->to_string(), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

    // Sends the same bytes back the other way; here the test checks only that the received message
    // has the full frame's length.
    ZmqInboundTransport inbound(socket_);
    ASSERT_TRUE(peer_.trySend(bytes.data(), bytes.size()));
    const auto frame = inbound.waitForNextMessage(5000);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getMessage().size(), bytes.size());
}

TEST_F(TransportTest, NothingQueuedAndEmptyFramesYieldNull) {
    ZmqInboundTransport inbound(socket_);
    // A wait of 0 with nothing queued returns at once with null rather than blocking.
    EXPECT_EQ(inbound.waitForNextMessage(0), nullptr);
    ASSERT_TRUE(peer_.trySend(""));
    // An empty frame does arrive, yet it yields null instead of an error.
    EXPECT_EQ(inbound.waitForNextMessage(5000), nullptr);
}

TEST_F(TransportTest, MalformedFrameIsASerializationError) {
    ZmqInboundTransport inbound(socket_);
    // An all-zero frame makes the header size read from it 0, which is the failure the expected
    // message names.
    const std::string zeroHeader(8, '\0');
    ASSERT_TRUE(peer_.trySend(zeroHeader));
    try {
        inbound.waitForNextMessage(5000);
        // Reached only if no exception was thrown; any other exception type escapes and fails the
        // test anyway.
        ADD_FAILURE() << "malformed frame accepted";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Unable to parse header: header size is 0");
    }
}

TEST_F(TransportTest, ClosedSocketIsNotConnectedOnBothSides) {
    ZmqInboundTransport inbound(socket_);
    ZmqOutboundTransport outbound(socket_);
    socket_->close();
    EXPECT_FALSE(inbound.isConnected());
    EXPECT_FALSE(outbound.isConnected());
    // Captures only what is logged from here on. Receiving throws, while enqueueing does not throw
    // but logs, and the two logged lines are compared in order.
    LogCapture log;
    try {
        inbound.waitForNextMessage(0);
        ADD_FAILURE() << "receive on a closed socket";
    } catch (const NotConnectedError& error) {
        EXPECT_STREQ(error.what(), "ZMQ Socket not connected.");
    }
    const auto framed = ProtobufOutboundMessageFactory().serialize(ModuleControlSignal(ModuleSignal::STOP), "me", "");
    outbound.enqueueMessage(*framed);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"Zmq Socket not connected.", "Not connected. Message not sent"}));
}

TEST(TransportConstructionTest, NullSocketsAreRefused) {
    // Each transport's constructor rejects a null socket with std::invalid_argument.
    EXPECT_THROW(ZmqInboundTransport(nullptr), std::invalid_argument);
    EXPECT_THROW(ZmqOutboundTransport(nullptr), std::invalid_argument);
}

}  // namespace
