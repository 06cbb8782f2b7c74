/*
 * Checks ZmqSocketBuilder's two static helpers and the layers its build methods refuse.
 * toConnectUri turns a tcp URI with a wildcard or loopback host into one naming localhost, and
 * leaves inproc URIs as they are. createUniqueInprocUri gives a different inproc URI on each call.
 * A value-parameterized suite runs each refused build call on a fresh builder and expects a
 * TransportError with one fixed text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using Qelt::Senvara::Abi::TransportError;
using Qelt::Senvara::Abi::TransportLayer;
using Qelt::Senvara::MessagingSystem::PortFinder;
using Qelt::Senvara::MessagingSystem::TransportProtocolHelper;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;

TEST(SocketBuilderTest, ConnectUriNamesLocalhostForTcp) {
    EXPECT_EQ(ZmqSocketBuilder::toConnectUri(Uri("inproc://x")).toString(), "inproc://x");
    EXPECT_EQ(ZmqSocketBuilder::toConnectUri(Uri("tcp://*:5555")).toString(), "tcp://localhost:5555");
    EXPECT_EQ(ZmqSocketBuilder::toConnectUri(Uri("tcp://127.0.0.1:80")).toString(), "tcp://localhost:80");
}

TEST(SocketBuilderTest, FreshInprocEndpointsDiffer) {
    const Uri first = ZmqSocketBuilder::createUniqueInprocUri();
    const Uri second = ZmqSocketBuilder::createUniqueInprocUri();
    EXPECT_EQ(first.getTransportProtocol(), TransportProtocolHelper::Type::INPROC);
    // The address part of a generated URI is expected to be exactly 36 characters long.
    EXPECT_EQ(first.getAddress().size(), 36u);
    EXPECT_NE(first, second);
}

// The name prints the case and also becomes the test's suffix through the name generator below;
// build makes one builder call that must throw.
struct RefusalCase {
    std::string name;
    std::function<void(ZmqSocketBuilder&)> build;
};

// Without this overload gtest would print the struct's bytes in listings and failure reports.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class SocketBuilderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SocketBuilderRefusalTest, RefusesTheLayer) {
    ZmqSocketBuilder builder(Qelt::Testing::makeContext());
    try {
        GetParam().build(builder);
        // Reaching this line means the call returned. Any exception other than TransportError
        // escapes the catch, and gtest reports it as a failure.
        ADD_FAILURE() << "built";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "Unknown transport layer type");
    }
}

const Uri somewhere("tcp://localhost:9");
const Uri bindHere("tcp://127.0.0.1:9");

// The cases cover the client, monitored-client, server and monitored-server calls, including the
// PortFinder overloads. They use the layers UNKNOWN, PAIR and REQ_REP, and a raw value cast to
// TransportLayer.
INSTANTIATE_TEST_SUITE_P(
    Layers, SocketBuilderRefusalTest,
    ::testing::Values(
        RefusalCase{"ClientOfUnknownLayer",
                    [](ZmqSocketBuilder& b) { b.buildClientSocket(TransportLayer::UNKNOWN, somewhere); }},
        RefusalCase{"ClientOfLayerNine",
                    [](ZmqSocketBuilder& b) { b.buildClientSocket(static_cast<TransportLayer>(9), somewhere); }},
        RefusalCase{"MonitoredClientOfPairLayer",
                    [](ZmqSocketBuilder& b) { b.buildMonitoredClientSocket(TransportLayer::PAIR, somewhere); }},
        RefusalCase{"MonitoredClientOfRequestReply",
                    [](ZmqSocketBuilder& b) { b.buildMonitoredClientSocket(TransportLayer::REQ_REP, somewhere); }},
        RefusalCase{"ServerOfUnknownLayer",
                    [](ZmqSocketBuilder& b) { b.buildServerSocket(TransportLayer::UNKNOWN, bindHere); }},
        RefusalCase{"FinderServerOfPairLayer",
                    [](ZmqSocketBuilder& b) {
                        PortFinder finder(1, 2);
                        b.buildServerSocket(TransportLayer::PAIR, finder);
                    }},
        RefusalCase{"MonitoredServerOfPairLayer",
                    [](ZmqSocketBuilder& b) { b.buildMonitoredServerSocket(TransportLayer::PAIR, bindHere); }},
        RefusalCase{"FinderMonitoredServerOfRequestReply",
                    [](ZmqSocketBuilder& b) {
                        PortFinder finder(1, 2);
                        b.buildMonitoredServerSocket(TransportLayer::REQ_REP, finder);
                    }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
