/*
 * Drives InboundMessageFacade and OutboundMessageFacade over two in-memory transports that share
 * one Wire: the outbound side appends frame bytes to its queue and the inbound side takes them
 * from the front, so a send followed by a wait delivers that frame. The Wire also records every
 * timeout the inbound side received and every interrupt, and its connected flag turns both
 * transports into disconnected ones. Tests pin how an absent or empty frame, a header the parser
 * refuses and a frame failing the frame checks end up as nullptr or ProtocolError, with which log
 * lines, and how the facades act without a transport.
 */
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "abi/serialization/InboundMessageFacade.h"
#include "abi/serialization/OutboundMessageFacade.h"
#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/ErrorText.h"
#include "tests/abi/serialization/FrameBuilding.h"
#include "tests/common/LogCapture.h"

namespace {

using namespace Qelt::Senvara::Abi;
using namespace Qelt::Testing;
using ::testing::ElementsAre;

// What the two transports share: frames on their way, and whether the "socket" is still there.
struct Wire {
    // First in, first out. An empty string stands for an empty frame received, which the inbound
    // side turns into no message.
    std::deque<std::string> frames;
    // One entry per wait made while connected, in call order.
    std::vector<int> timeouts;
    int interrupts = 0;
    // Read by both transports: false makes waits throw NotConnectedError and makes sends return
    // false.
    bool connected = true;
};

// Receives as the ZeroMQ transport does: an empty frame or none is no frame, a malformed one fails the
// frame checks, and a lost connection is NotConnectedError.
class MemoryInboundTransport final : public IInboundTransport {
public:
    explicit MemoryInboundTransport(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}

    // Checks the connection before recording the timeout, so a wait on a lost connection leaves
    // timeouts untouched. An empty queue and an empty frame both give nullptr, and any other bytes
    // go to receivedFrame.
    std::unique_ptr<const Qelt::Senvara::MessagingSystem::IIndexedRawMessage> waitForNextMessage(
        int timeout) override {
        if (!wire_->connected) {
            throw NotConnectedError("ZMQ Socket not connected.");
        }
        wire_->timeouts.push_back(timeout);
        if (wire_->frames.empty()) {
            return nullptr;
        }
        // Moved out before pop_front, since popping destroys the front element.
        const std::string bytes = std::move(wire_->frames.front());
        wire_->frames.pop_front();
        return bytes.empty() ? nullptr : receivedFrame(bytes);
    }
    void interruptRecv() override { ++wire_->interrupts; }
    bool isConnected() override { return wire_->connected; }

private:
    std::shared_ptr<Wire> wire_;
};

class MemoryOutboundTransport final : public IOutboundTransport {
public:
    explicit MemoryOutboundTransport(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}

    // Refuses without queuing when disconnected; otherwise queues the whole message bytes, header
    // and payload as getMessageData holds them.
    bool enqueueMessage(const IMessage& message) override {
        if (!wire_->connected) {
            return false;
        }
        wire_->frames.push_back(bytesOf(message.getMessageData()));
        return true;
    }
    bool isConnected() override { return wire_->connected; }

private:
    std::shared_ptr<Wire> wire_;
};

// The facade's text placed before the cause of every ProtocolError; tests append the cause.
const std::string protocolErrorStart =
    "Expected a package declaration, but it was either malformed or the wrong message type was sent. Error=";

class MessageFacades : public ::testing::Test {
protected:
    // Waits once with timeout 5 and returns the text of the ProtocolError that wait must throw.
    std::string protocolErrorOf() {
        return errorTextOf<ProtocolError>([this] { inbound.waitForNextMessage(5); });
    }

    // Declared before the facades, so it is built first and both transports receive the same Wire.
    std::shared_ptr<Wire> wire = std::make_shared<Wire>();
    InboundMessageFacade inbound{std::make_unique<MemoryInboundTransport>(wire)};
    OutboundMessageFacade outbound{std::make_unique<MemoryOutboundTransport>(wire)};
    ProtobufOutboundMessageFactory outboundFactory;
    ProtobufInboundMessageFactory inboundFactory;
};

// The timeout passed to the facade, 250, reaches the transport unchanged.
TEST_F(MessageFacades, SentMessageArrivesDecoded) {
    SubscriptionList list;
    list.getSubscriptions().push_back(Subscription::forType<CognitiveLoad>());
    EXPECT_TRUE(outbound.send(*outboundFactory.serialize(list, "client_1", "")));

    const auto message = inbound.waitForNextMessage(250);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getPackageDeclaration().getMessageType(), MessageType::SubscriptionList);
    EXPECT_EQ(message->getPackageDeclaration().getSender(), "client_1");
    EXPECT_TRUE(*inboundFactory.toSubscriptionList(*message) == list);
    EXPECT_EQ(wire->timeouts, std::vector<int>{250});
}

// A wait without an argument passes 0, hence two zeros for the two waits.
TEST_F(MessageFacades, NoFrameIsNoMessageAndNoLogLine) {
    LogCapture log;
    EXPECT_EQ(inbound.waitForNextMessage(), nullptr);
    wire->frames.push_back("");
    EXPECT_EQ(inbound.waitForNextMessage(), nullptr);
    EXPECT_EQ(wire->timeouts, (std::vector<int>{0, 0}));
    EXPECT_TRUE(log.lines().empty());
}

// The cause is the parser's text with the header's byte count, 3, and the facade logs one error
// line of its own.
TEST_F(MessageFacades, HeaderThatDoesNotParseBecomesProtocolError) {
    wire->frames.push_back(frameBytes("\x0a\xFF\xFF", ""));
    LogCapture log;
    EXPECT_EQ(protocolErrorOf(),
              protocolErrorStart + "Unable to parse proto messagefrom buffer with max length 3.");
    EXPECT_THAT(log.errors(), ElementsAre("Could not read package declaration"));
}

// Two refusals: a two-byte frame too short to index, and a frame whose header is empty. Each logs
// the check's own line before the facade's, and a fresh LogCapture per round keeps the lines
// apart.
TEST_F(MessageFacades, FrameRefusedByTheFrameChecksBecomesProtocolError) {
    for (const std::string& bytes : {std::string("\x01\x00", 2), frameBytes("", "body")}) {
        wire->frames.push_back(bytes);
        LogCapture log;
        const std::string error = protocolErrorOf();
        const std::string check = bytes.size() == 2
                                      ? "Message formatted incorrectly. Not enough bytes to index"
                                      : "Unable to parse header: header size is 0";
        EXPECT_EQ(error, protocolErrorStart + check);
        EXPECT_THAT(log.errors(), ElementsAre(check, "Could not read package declaration"));
    }
}

// The refused frame was queued first and is consumed by the failing wait, so the next wait returns
// the READY signal queued behind it.
TEST_F(MessageFacades, FacadeStaysUsableAfterAnUnreadableFrame) {
    wire->frames.push_back(frameBytes("\xFF", ""));
    outbound.send(*outboundFactory.serialize(ModuleControlSignal(ModuleSignal::READY), "", ""));
    EXPECT_THROW(inbound.waitForNextMessage(), ProtocolError);
    const auto message = inbound.waitForNextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(inboundFactory.toModuleControlSignal(*message)->getSignal(), ModuleSignal::READY);
}

// The header's body length is carried as it came, never held against the body.
TEST_F(MessageFacades, BodyLengthIsNotCheckedAgainstTheBody) {
    proto_PackageDeclaration header = headerFor(3);
    header.set_messagelength(1000);
    proto_HeartRate body;
    body.set_rate(61);
    wire->frames.push_back(frameBytes(header.SerializeAsString(), body.SerializeAsString()));
    const auto message = inbound.waitForNextMessage();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->getPackageDeclaration().getMessageLength(), 1000u);
    EXPECT_EQ(inboundFactory.toHeartRate(*message)->rate, 61u);
}

// The shared form, which a channel uses, yields and refuses exactly what the plain one does.
TEST_F(MessageFacades, SharedFormBehavesLikeThePlainOne) {
    outbound.send(*outboundFactory.serialize(ModuleControlSignal(ModuleSignal::READY), "client_1", ""));
    const std::shared_ptr<const IMessage> message = inbound.waitForNextSharedMessage(40);
    ASSERT_TRUE(message);
    EXPECT_EQ(message.use_count(), 1);
    EXPECT_EQ(message->getPackageDeclaration().getSender(), "client_1");
    EXPECT_EQ(inboundFactory.toModuleControlSignal(*message)->getSignal(), ModuleSignal::READY);

    LogCapture quiet;
    EXPECT_EQ(inbound.waitForNextSharedMessage(0), nullptr);
    wire->frames.push_back("");
    EXPECT_EQ(inbound.waitForNextSharedMessage(0), nullptr);
    EXPECT_TRUE(quiet.lines().empty());

    wire->frames.push_back(frameBytes("\x0a\xFF\xFF", ""));
    LogCapture log;
    EXPECT_EQ(errorTextOf<ProtocolError>([this] { inbound.waitForNextSharedMessage(0); }),
              protocolErrorStart + "Unable to parse proto messagefrom buffer with max length 3.");
    EXPECT_THAT(log.errors(), ElementsAre("Could not read package declaration"));
    EXPECT_EQ(wire->timeouts, (std::vector<int>{40, 0, 0, 0}));
}

// The transport's exception passes through without a log line, and both facades report the shared
// flag.
TEST_F(MessageFacades, LostConnectionPassesUnchanged) {
    wire->connected = false;
    LogCapture log;
    EXPECT_THROW(inbound.waitForNextMessage(), NotConnectedError);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(inbound.isConnected());
    EXPECT_FALSE(outbound.isConnected());
}

TEST_F(MessageFacades, InterruptReachesTheTransport) {
    inbound.interruptRecv();
    EXPECT_EQ(wire->interrupts, 1);
}

// Clearing the transport is allowed and makes calls throw logic_error; an outbound facade built
// without one works once setTransport supplies it.
TEST_F(MessageFacades, WithoutTransportNotConnectedAndRefusing) {
    EXPECT_TRUE(inbound.isConnected());
    inbound.setTransport(nullptr);
    EXPECT_EQ(inbound.getTransport(), nullptr);
    EXPECT_FALSE(inbound.isConnected());
    EXPECT_THROW(inbound.waitForNextMessage(), std::logic_error);
    EXPECT_THROW(inbound.interruptRecv(), std::logic_error);

    OutboundMessageFacade empty(nullptr);
    EXPECT_FALSE(empty.isConnected());
    EXPECT_THROW(empty.send(*outboundFactory.serialize(VSync(), "", "")), std::logic_error);
    empty.setTransport(std::make_unique<MemoryOutboundTransport>(wire));
    EXPECT_TRUE(empty.isConnected());
    EXPECT_NE(empty.getTransport(), nullptr);
}

// Unlike setTransport, the constructor refuses null outright.
TEST(InboundMessageFacade, RefusesANullTransport) {
    EXPECT_EQ(errorTextOf<std::invalid_argument>([] { InboundMessageFacade facade(nullptr); }),
              "InboundMessageFacade constructor was passed at least one null pointer.");
}

}  // namespace
