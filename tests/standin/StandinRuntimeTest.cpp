// The stand-in runtime against a client scripted frame by frame over raw cppzmq, with the test's own
// framing: what the client library's tests rely on must hold without the library.

#include <gtest/gtest.h>

#include <zmq.hpp>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "tests/common/StandinRuntime.h"

namespace Qelt::Testing {
namespace {

using namespace std::chrono_literals;
using Senvara::Abi::proto_ModuleControlSignal;
using Senvara::Abi::proto_PackageDeclaration;
using Senvara::Abi::proto_SessionControlSignal;

// Bounds each single receive, and also the wait for the final output line of a stream.
constexpr auto receiveBound = 5s;
// A session sender made of a prefix and a UUID; the SenderWithoutUuid case shows the runtime
// refuses the prefix alone.
const std::string sessionSender = "clientSession_0b6f9d1e-3c2a-4f5b-9e8d-7a6c5b4d3e2f";

// A frame split into its parsed header and its raw body bytes.
struct Frame {
    proto_PackageDeclaration header;
    std::string body;
};

// Builds a frame as a 4-byte little-endian header length, then the serialized header, then the
// body. The header records the body's length, the sender, version "1.0.0" and a sensor info. For
// example, a 300-byte header (0x12C) gives the prefix bytes 0x2C 0x01 0x00 0x00.
std::string frameOf(std::uint32_t type, const std::string& sender,
                    const google::protobuf::MessageLite& body) {
    const std::string bodyBytes = body.SerializeAsString();
    proto_PackageDeclaration header;
    header.set_messagetype(type);
    header.set_messagelength(bodyBytes.size());
    header.set_sender(sender);
    header.set_messageversionex("1.0.0");
    // mutable_sensorinfo marks the field as present even though it is left empty.
    header.mutable_sensorinfo();
    const std::string headerBytes = header.SerializeAsString();
    const auto length = static_cast<std::uint32_t>(headerBytes.size());
    const char prefix[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                            static_cast<char>((length >> 16) & 0xFF), static_cast<char>(length >> 24)};
    return std::string(prefix, 4) + headerBytes + bodyBytes;
}

Frame split(const std::string& bytes) {
    Frame frame;
    EXPECT_GE(bytes.size(), 4u);
    // A frame shorter than the prefix adds a failure and returns an empty Frame, so callers go on
    // checking against defaults.
    if (bytes.size() < 4) {
        return frame;
    }
    // The top byte is widened to 32 bits before its shift by 24. Shifted as a promoted int, a byte
    // of 0x80 or more would run into the sign bit; the lower bytes fit in an int.
    const std::uint32_t length = static_cast<unsigned char>(bytes[0]) |
                                 static_cast<unsigned char>(bytes[1]) << 8 |
                                 static_cast<unsigned char>(bytes[2]) << 16 |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24;
    EXPECT_TRUE(frame.header.ParseFromArray(bytes.data() + 4, static_cast<int>(length)));
    // Everything after the header is body, and the next line checks that its size equals the
    // length recorded in the header.
    frame.body = bytes.substr(4 + length);
    EXPECT_EQ(frame.header.messagelength(), frame.body.size());
    return frame;
}

// One frame within the bound; empty when none came (the test then fails on what it expected).
std::string receiveBytes(zmq::socket_t& socket) {
    zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
    // A poll result of 0 means the bound expired with nothing to read; the empty string returned
    // then makes the caller's checks fail.
    if (zmq::poll(&item, 1, receiveBound) == 0) {
        ADD_FAILURE() << "nothing received within the bound";
        return {};
    }
    zmq::message_t message;
    (void)socket.recv(message);
    return message.to_string();
}

template <typename Body>
Body receiveBodyOf(const std::string& bytes, std::uint32_t expectedType, Frame* frame = nullptr) {
    const Frame received = split(bytes);
    EXPECT_EQ(received.header.messagetype(), expectedType);
    Body body;
    EXPECT_TRUE(body.ParseFromString(received.body));
    if (frame != nullptr) {
        *frame = received;
    }
    return body;
}

template <typename Body>
Body receiveBody(zmq::socket_t& socket, std::uint32_t expectedType, Frame* frame = nullptr) {
    return receiveBodyOf<Body>(receiveBytes(socket), expectedType, frame);
}

// A valid CONNECT with handshake version 1 and ABI "1.1.0"; each bad-connect case changes one
// field of it.
proto_SessionControlSignal connectSignal(const std::string& name) {
    proto_SessionControlSignal connect;
    connect.set_signal(proto_SessionControlSignal::CONNECT);
    connect.set_connectionname(name);
    connect.add_handshakeversions(1);
    connect.set_endpointabiversion("1.1.0");
    return connect;
}

zmq::socket_t sessionSocketTo(zmq::context_t& context, const StandinRuntime& runtime) {
    // linger 0 drops unsent frames on close, so a test does not wait on a runtime that has already
    // exited.
    zmq::socket_t socket(context, zmq::socket_type::req);
    socket.set(zmq::sockopt::linger, 0);
    socket.connect("tcp://localhost:" + std::to_string(runtime.port()));
    return socket;
}

// A client's end of a finished handshake: its two data sockets and its connection identifier.
struct RawClient {
    // Runs the handshake: CONNECT on the session socket, ACCEPT carrying the two data URIs,
    // connecting both data sockets, then CLIENT_READY with the endpoint UUID, whose reply is kept
    // in finalize. REQ needs each send to be followed by its receive before the next send.
    explicit RawClient(const StandinRuntime& runtime)
        : session(context, zmq::socket_type::req),
          inbound(context, zmq::socket_type::pair),
          outbound(context, zmq::socket_type::pair) {
        for (zmq::socket_t* socket : {&session, &inbound, &outbound}) {
            socket->set(zmq::sockopt::linger, 0);
        }
        session.connect("tcp://localhost:" + std::to_string(runtime.port()));
        session.send(zmq::buffer(frameOf(5, sessionSender, connectSignal("rawClient"))));
        accept = receiveBody<proto_SessionControlSignal>(session, 5);
        EXPECT_EQ(accept.signal(), proto_SessionControlSignal::ACCEPT);
        // The data sockets connect before CLIENT_READY goes out, so the inbound one is already in
        // place when the runtime answers on it.
        inbound.connect(accept.endpointinuri());
        outbound.connect(accept.endpointouturi());

        proto_SessionControlSignal clientReady;
        clientReady.set_signal(proto_SessionControlSignal::CLIENT_READY);
        clientReady.set_endpointuuid(accept.endpointuuid());
        clientReady.set_endpointabiversion("1.1.0");
        session.send(zmq::buffer(frameOf(5, sessionSender, clientReady)));
        finalize = receiveBody<proto_SessionControlSignal>(session, 5);
    }

    // Declared first so the context is built before the sockets and destroyed after them.
    zmq::context_t context;
    zmq::socket_t session;
    zmq::socket_t inbound;
    zmq::socket_t outbound;
    // Both replies are kept so tests can inspect their fields.
    proto_SessionControlSignal accept;
    proto_SessionControlSignal finalize;
};

TEST(StandinRuntimeTest, ScriptedClientGetsReadyResultsStreamAndRecording) {
    StandinRuntime runtime({"--expect-name", "rawClient", "--stream", "HeartRate", "--frames", "3"});
    RawClient client(runtime);
    const auto& accept = client.accept;
    EXPECT_EQ(accept.endpointabiversion(), "1.1.0");
    // rfind(prefix, 0) == 0 is a starts-with test: the connection id begins with the client's name
    // and an underscore.
    EXPECT_EQ(accept.connectionid().rfind("rawClient_", 0), 0u) << accept.connectionid();
    EXPECT_EQ(accept.endpointinuri().rfind("tcp://localhost:", 0), 0u) << accept.endpointinuri();
    EXPECT_EQ(accept.endpointouturi().rfind("tcp://localhost:", 0), 0u) << accept.endpointouturi();
    EXPECT_EQ(client.finalize.signal(), proto_SessionControlSignal::FINALIZE);
    zmq::socket_t& inbound = client.inbound;
    zmq::socket_t& outbound = client.outbound;
    EXPECT_EQ(receiveBody<proto_ModuleControlSignal>(inbound, 6).signal(), proto_ModuleControlSignal::READY);

    // Frames the client sends from here on carry the connection id as sender, and the streamed
    // frames carry it back.
    const std::string sender = accept.connectionid();
    Senvara::Abi::proto_SubscriptionList subscriptions;
    auto* subscription = subscriptions.add_subscriptions();
    // Uses the same type number that the HeartRate frames below are received under, with range
    // "1.0.0".
    subscription->set_messagetype(3);
    subscription->set_versionsemantic("1.0.0");
    subscription->mutable_sensorinfo();
    outbound.send(zmq::buffer(frameOf(24, sender, subscriptions)));
    const auto results = receiveBody<Senvara::Abi::proto_SubscriptionResultList>(inbound, 42);
    ASSERT_EQ(results.subscriptionresults_size(), 1);
    EXPECT_EQ(results.subscriptionresults(0).result(), Senvara::Abi::proto_SubscriptionResult::APPROVED);
    EXPECT_EQ(results.subscriptionresults(0).subscription().messagetype(), 3u);

    // Three frames, as --frames asked, whose rate field counts 0, 1, 2 in order.
    for (std::uint32_t index = 0; index < 3; ++index) {
        Frame frame;
        const auto heartRate = receiveBody<Senvara::Abi::proto_HeartRate>(inbound, 3, &frame);
        EXPECT_EQ(heartRate.rate(), index);
        EXPECT_EQ(frame.header.sender(), sender);
        EXPECT_EQ(frame.header.sensorinfo().deviceid().id(), "standin");
    }

    Senvara::Abi::proto_DataVaultAction start;
    start.set_action(Senvara::Abi::proto_DataVaultAction::START_RECORDING);
    outbound.send(zmq::buffer(frameOf(31, sender, start)));
    EXPECT_EQ(receiveBody<Senvara::Abi::proto_DataVaultResult>(inbound, 32).result(),
              Senvara::Abi::proto_DataVaultResult::RECORDING_STARTED);

    proto_ModuleControlSignal stop;
    stop.set_signal(proto_ModuleControlSignal::STOP);
    // STOP ends the session; finish then collects the runtime's exit and output.
    outbound.send(zmq::buffer(frameOf(6, sender, stop)));

    const StandinExit& ended = runtime.finish();
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
    const auto lines = linesOf(ended.output);
    // Each expected line only has to appear somewhere in the output; their order is not checked.
    for (const std::string expected :
         {"received CONNECT name=\"rawClient\"", "received CLIENT_READY", "sent READY",
          "received SubscriptionList 1 [type=3 range=\"1.0.0\" sender=\"\" id=\"\" subId=\"\" location=\"\"]",
          "stream done 3", "received DataVaultAction START_RECORDING", "received STOP", "session ended"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n"
                                                                                << ended.output;
    }
}

// A CONNECT the runtime must refuse, and a part of the reason it gives.
struct BadConnect {
    std::string name;
    // A function, so each case builds its bytes only when it runs.
    std::function<std::string()> frame;
    std::string reason;
};

void PrintTo(const BadConnect& c, std::ostream* os) {
    *os << c.name;
}

class StandinRuntimeBadConnectTest : public testing::TestWithParam<BadConnect> {};

TEST_P(StandinRuntimeBadConnectTest, ExitsWithTheReason) {
    // No options are needed, since the frame itself must make the runtime exit with status 2.
    StandinRuntime runtime({});
    zmq::context_t context;
    zmq::socket_t session = sessionSocketTo(context, runtime);
    // Only sent and never answered on the REQ socket, because the runtime exits instead of
    // replying.
    session.send(zmq::buffer(GetParam().frame()));

    const StandinExit& ended = runtime.finish(5s);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitStatus, 2);
    // The reason only has to be part of the "check failed: " line on standard error.
    EXPECT_NE(ended.errors.find("check failed: " + GetParam().reason), std::string::npos) << ended.errors;
}

// Starts from a valid CONNECT and applies one change, so each case is refused for that field
// alone.
proto_SessionControlSignal connectWith(const std::function<void(proto_SessionControlSignal&)>& change) {
    proto_SessionControlSignal connect = connectSignal("rawClient");
    change(connect);
    return connect;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinRuntimeBadConnectTest,
    testing::Values(
        BadConnect{"TooShort", [] { return std::string("\x01\x02", 2); },
                   "frame of 2 bytes has no header length"},
        BadConnect{"SenderWithoutUuid", [] { return frameOf(5, "clientSession", connectSignal("c")); },
                   "session frame sender"},
        BadConnect{"ModuleSignalType", [] { return frameOf(6, sessionSender, connectSignal("c")); },
                   "frame of type 6 on the session socket"},
        BadConnect{"ClientReadyFirst",
                   [] {
                       return frameOf(5, sessionSender, connectWith([](auto& signal) {
                                          signal.set_signal(proto_SessionControlSignal::CLIENT_READY);
                                      }));
                   },
                   "first session signal is 40"},
        BadConnect{"HandshakeVersionTwo",
                   [] {
                       // Replaces the only handshake version, 1, with 2.
                       return frameOf(5, sessionSender,
                                      connectWith([](auto& signal) { signal.set_handshakeversions(0, 2); }));
                   },
                   "CONNECT: handshake versions"},
        BadConnect{"LegacyAbi",
                   [] {
                       return frameOf(5, sessionSender, connectWith([](auto& signal) {
                                          signal.set_endpointabiversion("1.0.0");
                                      }));
                   },
                   "CONNECT: ABI version \"1.0.0\""},
        BadConnect{"EndpointUuidSet",
                   [] {
                       return frameOf(5, sessionSender,
                                      connectWith([](auto& signal) { signal.set_endpointuuid("x"); }));
                   },
                   "CONNECT: endpointUuid"}),
    [](const testing::TestParamInfo<BadConnect>& info) { return info.param.name; });

// What the runtime answers to CONNECT under --on-connect, seen by the client.
struct ConnectReply {
    std::string option;
    std::function<void(const std::string& reply)> check;
};

void PrintTo(const ConnectReply& c, std::ostream* os) {
    *os << c.option;
}

class StandinRuntimeConnectReplyTest : public testing::TestWithParam<ConnectReply> {};

TEST_P(StandinRuntimeConnectReplyTest, AnswersAndEndsTheSession) {
    // "busy" is the reason the reject case expects to read back.
    StandinRuntime runtime({"--on-connect", GetParam().option, "--reason", "busy"});
    zmq::context_t context;
    zmq::socket_t session = sessionSocketTo(context, runtime);
    session.send(zmq::buffer(frameOf(5, sessionSender, connectSignal("rawClient"))));
    // The reply is read as raw bytes, so the "empty" case can check for a zero-length frame.
    GetParam().check(receiveBytes(session));

    const StandinExit& ended = runtime.finish(5s);
    // The runtime ends with status 0 after each of these replies.
    EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
}

proto_SessionControlSignal signalOf(const std::string& reply) {
    const Frame frame = split(reply);
    EXPECT_EQ(frame.header.messagetype(), 5u);
    proto_SessionControlSignal signal;
    EXPECT_TRUE(signal.ParseFromString(frame.body));
    return signal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandinRuntimeConnectReplyTest,
    testing::Values(ConnectReply{"reject",
                                 [](const std::string& reply) {
                                     const auto signal = signalOf(reply);
                                     EXPECT_EQ(signal.signal(), proto_SessionControlSignal::REJECT);
                                     EXPECT_EQ(signal.reasonforrejection(), "busy");
                                 }},
                    ConnectReply{"finalize",
                                 [](const std::string& reply) {
                                     EXPECT_EQ(signalOf(reply).signal(),
                                               proto_SessionControlSignal::FINALIZE);
                                 }},
                    ConnectReply{
                        "module-signal",
                        [](const std::string& reply) { EXPECT_EQ(split(reply).header.messagetype(), 6u); }},
                    ConnectReply{"empty", [](const std::string& reply) { EXPECT_TRUE(reply.empty()); }}),
    [](const testing::TestParamInfo<ConnectReply>& info) {
        // gtest test names allow only letters, digits and underscores, so the hyphenated option
        // gets its own name.
        return info.param.option == "module-signal" ? std::string("moduleSignal") : info.param.option;
    });

TEST(StandinRuntimeTest, SendsFramesBeforeReadyMalformedFramesMidStreamThenVanishes) {
    StandinRuntime runtime({"--before-ready", "data,stop", "--stream-start", "ready", "--frames", "3",
                            "--rate", "200", "--malformed", "short,garbage-body", "--malformed-at", "1",
                            "--vanish-after", "2"});
    RawClient client(runtime);
    // The options make the runtime send frames before READY and its stream; only the header types
    // of the first four are checked, in order.
    const std::vector<std::uint32_t> expectedTypes = {21, 6, 6, 21};
    for (const std::uint32_t type : expectedTypes) {
        EXPECT_EQ(split(receiveBytes(client.inbound)).header.messagetype(), type);
    }
    // The "short" malformed frame is 2 bytes long, too short even for the length prefix.
    EXPECT_EQ(receiveBytes(client.inbound).size(), 2u);
    // The "garbage-body" frame has a proper header but a body of three 0xFF bytes.
    EXPECT_EQ(split(receiveBytes(client.inbound)).body, "\xff\xff\xff");
    // After the malformed frames, the frames from before resume.
    EXPECT_EQ(split(receiveBytes(client.inbound)).header.messagetype(), 21u);

    const StandinExit& ended = runtime.finish();
    EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
    const auto lines = linesOf(ended.output);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "vanished"), lines.end()) << ended.output;
    // "vanished" must be printed and "stream done 3" must not, so the runtime left before
    // finishing the stream.
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "stream done 3"), lines.end()) << ended.output;
}

// How the frames of a stream longer than the prepared ring relate to their index.
struct StreamPace {
    std::string name;
    std::string rate;
    bool repeatsTheRing;  // frame 1024 is frame 0 again, byte for byte; else each frame is made when due
};

void PrintTo(const StreamPace& c, std::ostream* os) {
    *os << c.name;
}

class StandinRuntimeStreamPaceTest : public testing::TestWithParam<StreamPace> {};

TEST_P(StandinRuntimeStreamPaceTest, EveryFrameArrivesInOrder) {
    constexpr std::uint32_t ring = 1024;
    // Six frames past the 1024-frame ring, enough to compare frame 1024 with frame 0.
    constexpr std::uint32_t frames = ring + 6;
    StandinRuntime runtime({"--stream", "HeartRate", "--frames", std::to_string(frames), "--rate",
                            GetParam().rate, "--stream-start", "ready"});
    RawClient client(runtime);
    EXPECT_EQ(receiveBody<proto_ModuleControlSignal>(client.inbound, 6).signal(),
              proto_ModuleControlSignal::READY);

    std::vector<std::string> received;
    std::int64_t previousStamp = 0;
    for (std::uint32_t index = 0; index < frames; ++index) {
        received.push_back(receiveBytes(client.inbound));
        const auto heartRate = receiveBodyOf<Senvara::Abi::proto_HeartRate>(received.back(), 3);
        // Unpaced, the rate field starts again from 0 after each ring; paced, it keeps counting.
        const std::uint32_t expected = GetParam().repeatsTheRing ? index % ring : index;
        ASSERT_EQ(heartRate.rate(), expected) << "frame " << index;
        const auto& time = heartRate.timestamp().systemtime();
        // The stamp in microseconds; for example, 2 s and 500000 ns give 2000500.
        const std::int64_t stamp = time.seconds() * 1000000 + time.nanos() / 1000;
        // Order is checked only when paced, since a replayed ring repeats its earlier stamps.
        if (!GetParam().repeatsTheRing) {
            EXPECT_GE(stamp, previousStamp) << "frame " << index;
        }
        previousStamp = stamp;
    }
    if (GetParam().repeatsTheRing) {
        // Compared byte for byte: a replay must be identical, while a frame made when due must
        // differ.
        EXPECT_EQ(received[ring], received[0]);
    } else {
        EXPECT_NE(received[ring], received[0]);
    }
    // The runtime must report the full count within the receive bound.
    EXPECT_TRUE(runtime.waitForLine("stream done " + std::to_string(frames), receiveBound))
        << runtime.output();
}

INSTANTIATE_TEST_SUITE_P(Cases, StandinRuntimeStreamPaceTest,
                         testing::Values(StreamPace{"AsFastAsPossible", "0", true},
                                         StreamPace{"Paced", "5000", false}),
                         [](const testing::TestParamInfo<StreamPace>& info) { return info.param.name; });

TEST(StandinRuntimeTest, EndsByItselfAtItsLifetime) {
    // No client connects; after 200 ms the runtime exits by itself with status 3.
    StandinRuntime runtime({"--lifetime", "200"});
    const StandinExit& ended = runtime.finish(5s);
    EXPECT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitStatus, 3);
    EXPECT_NE(ended.errors.find("lifetime of 200 ms reached"), std::string::npos) << ended.errors;
}

}  // namespace
}  // namespace Qelt::Testing
