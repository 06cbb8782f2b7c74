// Connecting to the stand-in runtime: the session handshake and the wait for READY, one case per way
// they end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "senvara/NerimConnection.h"
#include "support/errors/Errors.h"
#include "tests/client/ClientTestSupport.h"
#include "tests/common/LogCapture.h"
#include "tests/common/StandinRuntime.h"

namespace Qelt::Senvara {
namespace {

using Testing::LogCapture;
using Testing::StandinRuntime;

enum class Outcome { Connected, ConnectedLegacy, ProtocolError, HandshakeError };

struct ConnectCase {
    std::string name;
    std::vector<std::string> options;
    Outcome outcome;
    std::string text;                                     // of the error, or empty
    bool sendsClientReady = true;                         // whether the runtime sees CLIENT_READY
    std::optional<std::string> errorLine = std::nullopt;  // the one ERROR line the client logs
};

std::ostream& operator<<(std::ostream& out, const ConnectCase& test) {
    return out << test.name;
}

const char incompatibleAbi[] =
    "Connected to legacy runtime with incompatible abi version. Runtime must be updated.";
const char noResponse[] =
    "No response from Qelt Senvara Runtime. Make sure Qelt Senvara is installed and running.";

class Connecting : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(Connecting, EndsAsTheRuntimeAnswers) {
    const ConnectCase& test = GetParam();
    std::vector<std::string> options = test.options;
    options.insert(options.end(), {"--client-timeout", "1000", "--expect-name", "handshakeTest"});
    StandinRuntime runtime(options);
    LogCapture log(clientLogModule);
    std::string error = "no exception";
    try {
        NerimConnection connection("handshakeTest", runtime.port());
        EXPECT_EQ(connection.isLegacyRuntime(), test.outcome == Outcome::ConnectedLegacy);
        // One exchange over the new data channel before the connection goes: its STOP then leaves over an
        // established link, not one the 1 ms linger of a closing socket may cut short.
        connection.send(std::make_shared<Abi::SubscriptionList>());
        EXPECT_TRUE(Testing::waitForLine(runtime, "received SubscriptionList 0"));
    } catch (const Abi::HandshakeError& caught) {
        EXPECT_EQ(test.outcome, Outcome::HandshakeError);
        error = caught.what();
    } catch (const Abi::ProtocolError& caught) {
        EXPECT_EQ(test.outcome, Outcome::ProtocolError);
        error = caught.what();
    }
    if (test.outcome == Outcome::Connected || test.outcome == Outcome::ConnectedLegacy) {
        EXPECT_EQ(error, "no exception");
        EXPECT_TRUE(Testing::waitForLine(runtime, "received STOP"));
        EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
    } else {
        EXPECT_EQ(error, test.text);
        // A client that gave up sends no STOP; the runtime would wait for one until its lifetime ends.
        EXPECT_TRUE(Testing::servedCleanly(runtime.stop()));
    }
    EXPECT_EQ(Testing::countLinesStartingWith(runtime, "received CLIENT_READY"),
              test.sendsClientReady ? 1u : 0u);
    if (test.errorLine) {
        EXPECT_THAT(log.errors(), ::testing::ElementsAre(*test.errorLine));
    } else {
        EXPECT_THAT(log.errors(), ::testing::IsEmpty());
    }
}

const std::vector<ConnectCase> connectCases = {
    {"Accepted1_1_0", {"--abi", "1.1.0"}, Outcome::Connected, ""},
    {"Accepted1_7_2", {"--abi", "1.7.2"}, Outcome::Connected, ""},
    {"AbsentAbiIsLegacy", {"--no-abi"}, Outcome::ConnectedLegacy, ""},
    {"Legacy1_0_0", {"--abi", "1.0.0"}, Outcome::ConnectedLegacy, ""},
    {"RefusedAbi2_0_0", {"--abi", "2.0.0"}, Outcome::ProtocolError, incompatibleAbi, false},
    {"RefusedAbi0_0_0", {"--abi", "0.0.0"}, Outcome::ProtocolError, incompatibleAbi, false},
    {"RefusedAbiGarbage", {"--abi", "garbage"}, Outcome::ProtocolError, incompatibleAbi, false},
    {"RejectAtConnect",
     {"--on-connect", "reject", "--reason", "Preconditions not met to execute action"},
     Outcome::HandshakeError,
     "Preconditions not met to execute action",
     false},
    {"RejectForHandshakeVersions",
     {"--on-connect", "reject", "--reason", "Incompatible handshake versions"},
     Outcome::HandshakeError,
     "Incompatible handshake versions",
     false,
     "Handshake version mismatch, Senvara Client API supported handshake version(s): 1 "},
    {"RejectWithoutReason", {"--on-connect", "reject", "--reason", ""}, Outcome::HandshakeError, "", false},
    {"RejectAtFinalize",
     {"--on-client-ready", "reject", "--reason", "Post handshake action execution failed"},
     Outcome::HandshakeError,
     "Post handshake action execution failed"},
    {"FinalizeFirst",
     {"--on-connect", "finalize"},
     Outcome::ProtocolError,
     "Connection attempt to service was rejected",
     false},
    {"AcceptInsteadOfFinalize",
     {"--on-client-ready", "accept"},
     Outcome::ProtocolError,
     "Did not receive a Session Control Signal while waiting for SESSION_SIGNAL_FINALIZE"},
    {"ModuleSignalOnSessionSocket",
     {"--on-connect", "module-signal"},
     Outcome::ProtocolError,
     "Received message that is not a SESSION_CONTROL_SIGNAL",
     false},
    {"EmptyReplyToConnect", {"--on-connect", "empty"}, Outcome::HandshakeError, noResponse, false},
    {"EmptyReplyToClientReady",
     {"--on-client-ready", "empty"},
     Outcome::ProtocolError,
     "Did not receive a message while waiting for SESSION_CONTROL_SIGNAL"},
    // The wait for READY.
    {"FramesBeforeReadyIgnored", {"--before-ready", "data,stop,wake,results"}, Outcome::Connected, ""},
    {"RejectOnDataChannel",
     {"--ready", "reject", "--reason", "busy"},
     Outcome::ProtocolError,
     "Connection rejected with message busy"},
    {"EmptyFrameInsteadOfReady",
     {"--ready", "empty"},
     Outcome::ProtocolError,
     "Received message is nullptr while waiting for Module Signal Ready"},
    // Frames keep coming for 10 s, none of them READY: the wait gives up after its 5 s budget.
    {"NoReadyWithinTheBudget",
     {"--ready", "none", "--stream-start", "ready", "--stream", "HeartRate", "--frames", "200", "--rate",
      "20"},
     Outcome::ProtocolError,
     "Timed out while waiting for a Module Signal Ready"},
};

INSTANTIATE_TEST_SUITE_P(StandinRuntime, Connecting, ::testing::ValuesIn(connectCases),
                         [](const ::testing::TestParamInfo<ConnectCase>& info) { return info.param.name; });

// The runtime closes its data sockets instead of sending READY: the 40 s receive ends at once, empty
// when the disconnection wakes it, or with the transport's error when it was seen before.
TEST(WaitForReady, RuntimeThatVanishesEndsTheWait) {
    StandinRuntime runtime({"--ready", "vanish"});
    std::string error = "no exception";
    try {
        NerimConnection connection("handshakeTest", runtime.port());
    } catch (const Abi::NotConnectedError& caught) {
        error = caught.what();
    } catch (const Abi::ProtocolError& caught) {
        error = caught.what();
    }
    EXPECT_THAT(error, ::testing::AnyOf("Received message is nullptr while waiting for Module Signal Ready",
                                        "ZMQ Socket not connected."));
    EXPECT_TRUE(Testing::servedCleanly(runtime.finish()));
}

}  // namespace
}  // namespace Qelt::Senvara
