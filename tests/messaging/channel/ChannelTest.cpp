/*
 * Tests the messaging channel and the builders that make it. A Channel must refuse a missing part
 * with one logged error. A client data channel is driven against two raw ZeroMQ pair sockets that
 * stand for the runtime's endpoints, and client and server session channels exchange a request and
 * a reply. The builders' refusals and the serialization factory builders are checked against their
 * exact error texts, and a server-side data channel is built in two phases. Waits that could hang
 * are wrapped in runBounded with a bound.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "abi/messages/ControlSignals.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "messaging/channel/Channel.h"
#include "messaging/channel/DataChannelBuilder.h"
#include "messaging/channel/PartBuilders.h"
#include "messaging/channel/SessionChannelBuilder.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "support/utils/Uuid.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using namespace std::chrono_literals;
using namespace Qelt::Senvara::Abi;
using Qelt::Senvara::MessagingSystem::Channel;
using Qelt::Senvara::MessagingSystem::DataChannelBuilder;
using Qelt::Senvara::MessagingSystem::InboundMessageFactoryBuilder;
using Qelt::Senvara::MessagingSystem::OutboundMessageFactoryBuilder;
using Qelt::Senvara::MessagingSystem::PortFinder;
using Qelt::Senvara::MessagingSystem::SessionChannelBuilder;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqIndexedRawMessage;
using Qelt::Testing::PeerSocket;
using Qelt::Testing::runBounded;

// Session channels use request/reply and data channels use TCP, both with protobuf serialization.
// The builder cases below build their other combinations from plain numbers.
const TransportConfig sessionConfig{1, TransportLayer::REQ_REP, SerializationLayer::PROTOBUF};
const TransportConfig dataConfig{1, TransportLayer::TCP, SerializationLayer::PROTOBUF};

// A transport that is never used: the channel's own checks come first.
class IdleInboundTransport : public IInboundTransport {
public:
    // Returns no message at all. The null-part tests never reach it, because the Channel
    // constructor throws before any receive.
    std::unique_ptr<const Qelt::Senvara::MessagingSystem::IIndexedRawMessage> waitForNextMessage(int) override {
        return nullptr;
    }
    void interruptRecv() override {}
    bool isConnected() override { return true; }
};

// The header of a frame the peer received.
std::unique_ptr<SerializedMessage> decode(zmq::message_t message) {
    // Wraps a frame received by a peer socket as an indexed raw message, so that its package
    // declaration and message type can be read without knowing its payload type.
    return makeSerializedMessage(
        std::make_unique<ZmqIndexedRawMessage>(std::make_unique<zmq::message_t>(std::move(message))));
}

// Copies the serialized bytes into a string, so that a PeerSocket can send them to the channel as
// one raw frame.
std::string bytesOf(const IMessage& message) {
    const auto data = message.getMessageData();
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Each flag says whether that part is given to the Channel. The text is the single error that is
// expected both in the exception and in the log.
struct NullPartCase {
    std::string name;
    bool inboundFacade;
    bool outboundFacade;
    bool inboundFactory;
    bool outboundFactory;
    std::string text;
};

// Lets gtest name a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const NullPartCase& c, std::ostream* os) {
    *os << c.name;
}

class ChannelNullPartTest : public ::testing::TestWithParam<NullPartCase> {};

// The constructor must throw invalid_argument. If it returns, the test fails; any other exception
// type escapes and also fails the test.
TEST_P(ChannelNullPartTest, RefusesTheFirstMissingPart) {
    const NullPartCase& c = GetParam();
    Qelt::Testing::LogCapture log;
    try {
        Channel channel(
            ConnectionIdentifier("test", *Qelt::Utils::createUuid()),
            c.inboundFacade ? std::make_unique<InboundMessageFacade>(std::make_unique<IdleInboundTransport>()) : nullptr,
            c.outboundFacade ? std::make_unique<OutboundMessageFacade>(nullptr) : nullptr,
            c.inboundFactory ? std::make_unique<ProtobufInboundMessageFactory>() : nullptr,
            c.outboundFactory ? std::make_unique<ProtobufOutboundMessageFactory>() : nullptr);
        ADD_FAILURE() << "constructed";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), c.text);
    }
    // Exactly one error line is logged, and it equals the thrown text, so the channel logs the
    // refusal once before throwing.
    EXPECT_EQ(log.errors(), std::vector<std::string>{c.text});
}

// BothFacades lacks both facades but expects only the inbound text, so the inbound facade is
// checked first. The outbound facade built on a null transport is accepted, because the later
// cases get past it.
INSTANTIATE_TEST_SUITE_P(
    Parts, ChannelNullPartTest,
    ::testing::Values(
        NullPartCase{"BothFacades", false, false, true, true, "Invalid argument inbound message facade cannot be null"},
        NullPartCase{"OutboundFacade", true, false, true, true, "Invalid argument outbound message facade cannot be null"},
        NullPartCase{"InboundFactory", true, true, false, true, "Invalid argument inbound message factory cannot be null"},
        NullPartCase{"OutboundFactory", true, true, true, false,
                     "Invalid argument outbound message factory cannot be null"}),
    [](const ::testing::TestParamInfo<NullPartCase>& info) { return info.param.name; });

// A client data channel against two raw peer sockets standing for the runtime's endpoints.
class DataChannelTest : public ::testing::Test {
protected:
    // Both peers are bound before the channel is built. runtimeOut_ is where the runtime sends, so
    // the channel receives from it; runtimeIn_ is where the runtime receives, so the channel's
    // sends arrive there.
    void SetUp() override {
        runtimeOut_.bindLoopback();
        runtimeIn_.bindLoopback();
        channel_ = DataChannelBuilder(identifier_, dataConfig, context_)
                       .BuildClientDataChannel(Uri(runtimeOut_.connectUri()), Uri(runtimeIn_.connectUri()));
    }

    // Declaration order matters: the context exists before the peer sockets that use its ZeroMQ
    // context. channel_ is declared last, so it is destroyed first, before the sockets and the
    // context.
    std::shared_ptr<NerimContext> context_ = Qelt::Testing::makeContext();
    PeerSocket runtimeOut_{Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    PeerSocket runtimeIn_{Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair};
    ConnectionIdentifier identifier_{"client", *Qelt::Utils::createUuid()};
    std::unique_ptr<Channel> channel_;
};

// Two different message types are sent. Each frame must carry the channel's identifier string as
// its sender and an empty destination.
TEST_F(DataChannelTest, StampsItsIdentityOnEveryFrame) {
    EXPECT_TRUE(channel_->isConnected());
    EXPECT_EQ(channel_->getConnectionIdentifier(), identifier_);
    channel_->send(std::make_shared<ModuleControlSignal>(ModuleSignal::STOP));
    channel_->send(std::make_shared<SubscriptionList>());
    // Pair sockets keep order, so the frames are expected in the order they were sent.
    for (const MessageType type : {MessageType::ModuleControlSignal, MessageType::SubscriptionList}) {
        auto frame = runtimeIn_.receive(10s);
        ASSERT_TRUE(frame.has_value());
        const auto message = decode(std::move(*frame));
        EXPECT_EQ(getMessageType(*message), type);
        EXPECT_EQ(message->getPackageDeclaration().getSender(), identifier_.toString());
        EXPECT_EQ(message->getPackageDeclaration().getDestination(), "");
    }
}

// A READY signal is serialized with sender "rt" and pushed raw from the runtime's side. The
// channel must receive it and convert it back to its type.
TEST_F(DataChannelTest, ReceivesAndConvertsTypedMessages) {
    const auto ready = ProtobufOutboundMessageFactory().serialize(ModuleControlSignal(ModuleSignal::READY), "rt", "");
    const std::string bytes = bytesOf(*ready);
    runBounded([&] { return runtimeOut_.trySend(bytes, zmq::send_flags::none); }, 20s, "the runtime's frame");
    const auto frame = runBounded([this] { return channel_->receive(10000); }, 20s, "the channel's receive");
    ASSERT_NE(frame, nullptr);
    // Converting to the frame's own type works, converting to another type throws
    // SerializationError, and converting a null frame yields null.
    const auto signal = channel_->convert<ModuleControlSignal>(frame);
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->getSignal(), ModuleSignal::READY);
    EXPECT_THROW(channel_->convert<HeartRate>(frame), SerializationError);
    EXPECT_EQ(channel_->convert<ModuleControlSignal>(nullptr), nullptr);
}

// An empty shared pointer is refused with SerializationError. The receive with a zero wait then
// confirms that nothing reached the peer.
TEST_F(DataChannelTest, NullMessageIsRefused) {
    try {
        channel_->send(std::shared_ptr<ModuleControlSignal>());
        ADD_FAILURE() << "sent";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Cannot send an null message");
    }
    EXPECT_FALSE(runtimeIn_.receive(0ms).has_value());
}

// receive(-1) waits without a bound, and interruptRecv from another thread must make it return
// null. The 20 ms sleep gives the reader time to enter its wait first.
TEST_F(DataChannelTest, InterruptEndsABlockedReceive) {
    std::thread reader([this] { EXPECT_EQ(channel_->receive(-1), nullptr); });
    std::this_thread::sleep_for(20ms);
    channel_->interruptRecv();
    runBounded([&reader] { reader.join(); }, 10s, "the interrupted receive");
}

// The first frame gives the channel a live connection. Both peers are then closed, and the channel
// must notice the loss.
TEST_F(DataChannelTest, LostRuntimeClosesTheOutboundSide) {
    const auto ready = ProtobufOutboundMessageFactory().serialize(ModuleControlSignal(ModuleSignal::READY), "rt", "");
    const std::string bytes = bytesOf(*ready);
    runBounded([&] { return runtimeOut_.trySend(bytes, zmq::send_flags::none); }, 20s, "the connection");
    runtimeOut_.close();
    runtimeIn_.close();
    runBounded(
        [this] {
            try {
                // Receives in 1 s steps until the channel reports the loss by throwing
                // NotConnectedError. runBounded caps the whole loop at 20 s.
                for (;;) {
                    channel_->receive(1000);
                }
            } catch (const NotConnectedError&) {
            }
        },
        20s, "noticing the lost runtime");
    EXPECT_FALSE(channel_->isConnected());
    // Whatever binds the runtime's port next gets nothing from this channel: its outbound socket was
    // closed with the loss, so later sends are dropped at once instead of queued for a reconnection.
    PeerSocket nextRuntimeIn(Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair);
    // Rebinds the very port the channel's outbound socket was connected to, standing for a
    // restarted runtime.
    nextRuntimeIn.bindLoopback(runtimeIn_.port());
    Qelt::Testing::LogCapture log;
    bool sent = true;
    // After the loss, send returns false instead of throwing, for both a data message and a
    // control signal, and logs "Not connected".
    EXPECT_NO_THROW(sent = channel_->send(std::make_shared<HeartRate>()));
    EXPECT_FALSE(sent);
    EXPECT_NO_THROW(sent = channel_->send(std::make_shared<ModuleControlSignal>(ModuleSignal::STOP)));
    EXPECT_FALSE(sent);
    EXPECT_THAT(log.errors(), ::testing::Contains(::testing::HasSubstr("Not connected. Message not sent")));
    EXPECT_FALSE(nextRuntimeIn.receive(500ms).has_value()) << "a frame sent after the loss reached the next runtime";
    EXPECT_FALSE(channel_->isConnected());
}

// takenPortFollowedByFreeOne yields a port that stays occupied for the whole test and the next
// free one. The finder is given both ports, so the server must skip the occupied port and bind
// taken + 1, as the connect URI shows.
TEST(SessionChannelTest, ClientAndServerSessionsTalk) {
    auto context = Qelt::Testing::makeContext();
    auto [occupant, taken] = Qelt::Testing::takenPortFollowedByFreeOne(Qelt::Testing::zmqContextOf(*context));
    PortFinder finder(taken, static_cast<std::uint16_t>(taken + 1), 2);
    auto [connectUri, server] = SessionChannelBuilder().buildServerSessionChannel(finder, sessionConfig, context);
    EXPECT_EQ(connectUri.toString(), "tcp://localhost:" + std::to_string(taken + 1));
    auto client = SessionChannelBuilder().buildClientSessionChannel(connectUri, sessionConfig, context);
    // The second client only serves to show that each channel gets its own identifier.
    const auto otherClient = SessionChannelBuilder().buildClientSessionChannel(connectUri, sessionConfig, context);
    EXPECT_EQ(client->getConnectionIdentifier().getName(), "clientSession");
    EXPECT_EQ(server->getConnectionIdentifier().getName(), "serverSession");
    EXPECT_NE(client->getConnectionIdentifier(), otherClient->getConnectionIdentifier());

    // The server must see the client's identifier as the sender of the CONNECT request. The
    // FINALIZE reply must carry the server's identifier.
    client->send(std::shared_ptr<SessionControlSignal>(SessionControlSignal::createConnect("me", {1})));
    const auto request = runBounded([&server] { return server->receive(10000); }, 20s, "the request");
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->getPackageDeclaration().getSender(), client->getConnectionIdentifier().toString());
    EXPECT_EQ(server->convert<SessionControlSignal>(request)->signal, SessionControlSignalType::CONNECT);

    server->send(std::shared_ptr<SessionControlSignal>(SessionControlSignal::createFinalize()));
    const auto reply = runBounded([&client] { return client->receive(10000); }, 20s, "the reply");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(client->convert<SessionControlSignal>(reply)->signal, SessionControlSignalType::FINALIZE);
    EXPECT_EQ(reply->getPackageDeclaration().getSender(), server->getConnectionIdentifier().toString());
}

// Nothing listens on the unused port, so receive with no argument and with a zero wait must return
// null at once instead of blocking.
TEST(SessionChannelTest, IdleReceiveWithoutWaitingIsEmpty) {
    auto context = Qelt::Testing::makeContext();
    auto channel = SessionChannelBuilder().buildClientSessionChannel(
        Uri("tcp://localhost:" + std::to_string(Qelt::Testing::unusedLoopbackPort())), sessionConfig, context);
    EXPECT_EQ(channel->receive(), nullptr);
    EXPECT_EQ(channel->receive(0), nullptr);
}

// Every refusal of the builders, with its text.
struct RefusalCase {
    std::string name;
    // Gets a fresh context and must throw TransportError with the case's text.
    std::function<void(const std::shared_ptr<NerimContext>&)> build;
    std::string text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class BuilderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Only TransportError is caught; a build that returns fails the test, and any other exception type
// escapes and fails it too.
TEST_P(BuilderRefusalTest, RefusesWithItsText) {
    try {
        GetParam().build(Qelt::Testing::makeContext());
        ADD_FAILURE() << "built";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.what(), GetParam().text);
    }
}

// Casts plain numbers to the enumerations so that cases can name layers directly. For example,
// serialization 0 must be reported as uninitialized.
TransportConfig config(int layer, int serialization) {
    return {1, static_cast<TransportLayer>(layer), static_cast<SerializationLayer>(serialization)};
}

// Port 9 only fills the URIs. Every case using them expects the builder to refuse before a channel
// is returned.
const Uri peerUri("tcp://localhost:9");
const Uri bindUri("tcp://127.0.0.1:9");

DataChannelBuilder dataBuilder(const std::shared_ptr<NerimContext>& context, int layer, int serialization) {
    return DataChannelBuilder(ConnectionIdentifier("data", *Qelt::Utils::createUuid()), config(layer, serialization),
                              context);
}

// The same wrong layer is worded differently by path. The URI form of a server session names the
// layer, while the finder form says "Unknown transport layer type". JSON is named by the session
// builder but reported as an unknown serialization by the data builder.
INSTANTIATE_TEST_SUITE_P(
    Builders, BuilderRefusalTest,
    ::testing::Values(
        RefusalCase{"ClientSessionOverPairs",
                    [](const auto& c) { SessionChannelBuilder().buildClientSessionChannel(peerUri, config(2, 1), c); },
                    "Cannot use this buildClientSessionChannel with requested TransportLayer=2. Use DataChannelBuilder "
                    "instead"},
        RefusalCase{"ServerSessionOverPairs",
                    [](const auto& c) { SessionChannelBuilder().buildServerSessionChannel(bindUri, config(3, 1), c); },
                    "Cannot use this buildServerSessionChannel with requested TransportLayer=3. Use DataChannelBuilder "
                    "instead"},
        RefusalCase{"FinderServerSessionOfPairLayer",
                    [](const auto& c) {
                        PortFinder finder(1, 2);
                        SessionChannelBuilder().buildServerSessionChannel(finder, config(3, 1), c);
                    },
                    "Unknown transport layer type"},
        RefusalCase{"ClientSessionInJson",
                    [](const auto& c) {
                        SessionChannelBuilder().buildClientSessionChannel(peerUri, config(1, 2), c);
                    },
                    "JSON is not a supported inbound message type, no factory has been implemented."},
        RefusalCase{"ClientSessionUninitialized",
                    [](const auto& c) {
                        SessionChannelBuilder().buildClientSessionChannel(peerUri, config(1, 0), c);
                    },
                    "Serialization layer type is uninitialized."},
        RefusalCase{"ClientDataOverPlainPairs",
                    [](const auto& c) { dataBuilder(c, 3, 1).BuildClientDataChannel(peerUri, peerUri); },
                    "Unknown transport layer type"},
        RefusalCase{"ClientDataInJson",
                    [](const auto& c) { dataBuilder(c, 2, 2).BuildClientDataChannel(peerUri, peerUri); },
                    "Unknown serialization type"},
        RefusalCase{"PhaseTwoFirst", [](const auto& c) { dataBuilder(c, 2, 1).BuildDataChannelPhaseTwo(peerUri); },
                    "Must call BuildDataChannelPhaseOne() before BuildDataChannelPhaseTwo()"},
        RefusalCase{"PhaseOneOverRequestReply",
                    [](const auto& c) { dataBuilder(c, 1, 1).BuildDataChannelPhaseOne(bindUri); },
                    "Cannot use BuildDataChannelPhaseOne() with requested TransportLayer=1. Use "
                    "BuildSimpleServerChannel() instead"},
        RefusalCase{"FinderPhaseOneOverPlainPairs",
                    [](const auto& c) {
                        PortFinder finder(1, 2);
                        dataBuilder(c, 3, 1).BuildDataChannelPhaseOne(finder);
                    },
                    "Cannot use BuildDataChannelPhaseOne(portFinder) with requested TransportLayer=3 must be a Tcp "
                    "Transport"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// An empty text means a factory is expected; "<null>" would record a build that returned null
// without throwing.
struct FactoryCase {
    int layer;
    std::string inboundText;  // empty: a factory is made
    std::string outboundText;
};

void PrintTo(const FactoryCase& c, std::ostream* os) {
    *os << "layer " << c.layer;
}

class FactoryBuilderTest : public ::testing::TestWithParam<FactoryCase> {};

TEST_P(FactoryBuilderTest, MakesOnlyProtobufFactories) {
    const FactoryCase& c = GetParam();
    const auto layer = static_cast<SerializationLayer>(c.layer);
    // Maps a build to an empty text when it yields a factory, to "<null>" for a null result, or to
    // the TransportError text.
    const auto textOf = [](auto build) {
        try {
            return build() ? std::string() : std::string("<null>");
        } catch (const TransportError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(textOf([layer] { return InboundMessageFactoryBuilder().build(layer); }), c.inboundText);
    EXPECT_EQ(textOf([layer] { return OutboundMessageFactoryBuilder().build(layer); }), c.outboundText);
}

// Only layer 1 yields factories, and the inbound and outbound builders word the JSON refusal
// differently. Layer 7 stands for any number outside the known values.
INSTANTIATE_TEST_SUITE_P(
    Layers, FactoryBuilderTest,
    ::testing::Values(FactoryCase{0, "Serialization layer type is uninitialized.",
                                  "Serialization layer type is uninitialized."},
                      FactoryCase{1, "", ""},
                      FactoryCase{2, "JSON is not a supported inbound message type, no factory has been implemented.",
                                  "Unknown serialization type"},
                      FactoryCase{7, "Unknown serialization type", "Unknown serialization type"}),
    [](const ::testing::TestParamInfo<FactoryCase>& info) { return "Layer" + std::to_string(info.param.layer); });

// Phase one binds the channel's outbound side on the first free port the finder offers, here taken
// + 1, and returns its URI for the peer to connect to. Phase two connects the inbound side to the
// peer's bound socket and returns the channel.
TEST(DataChannelPhasesTest, ServerSideChannelTalksToItsPeer) {
    auto context = Qelt::Testing::makeContext();
    auto [occupant, taken] = Qelt::Testing::takenPortFollowedByFreeOne(Qelt::Testing::zmqContextOf(*context));
    PortFinder finder(taken, static_cast<std::uint16_t>(taken + 1), 2);
    DataChannelBuilder builder(ConnectionIdentifier("server", *Qelt::Utils::createUuid()), dataConfig, context);
    const Uri outboundUri = builder.BuildDataChannelPhaseOne(finder);
    EXPECT_EQ(outboundUri.toString(), "tcp://localhost:" + std::to_string(taken + 1));
    PeerSocket peerIn(Qelt::Testing::zmqContextOf(*context), zmq::socket_type::pair);
    peerIn.socket().connect(outboundUri.toString());
    PeerSocket peerOut(Qelt::Testing::zmqContextOf(*context), zmq::socket_type::pair);
    peerOut.bindLoopback();
    auto channel = builder.BuildDataChannelPhaseTwo(Uri(peerOut.connectUri()));
    // Phase two may follow one phase one only once; a second call throws TransportError.
    EXPECT_THROW(builder.BuildDataChannelPhaseTwo(Uri(peerOut.connectUri())), TransportError);

    const auto ready = ProtobufOutboundMessageFactory().serialize(ModuleControlSignal(ModuleSignal::READY), "p", "");
    const std::string bytes = bytesOf(*ready);
    runBounded([&] { return peerOut.trySend(bytes, zmq::send_flags::none); }, 20s, "the peer's frame");
    const auto frame = runBounded([&channel] { return channel->receive(10000); }, 20s, "the receive");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(channel->convert<ModuleControlSignal>(frame)->getSignal(), ModuleSignal::READY);
    // The reply travels over the socket bound in phase one and must carry the channel's identifier
    // as its sender.
    channel->send(std::make_shared<ModuleControlSignal>(ModuleSignal::STOP));
    auto sent = peerIn.receive(10s);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(decode(std::move(*sent))->getPackageDeclaration().getSender(),
              channel->getConnectionIdentifier().toString());
}

}  // namespace
