/*
 * Tests PortFinder, which hands out candidate ports from an inclusive range in turn and wraps back
 * to the bottom, and binds a server socket to the first candidate that works within a limited
 * number of attempts. The pure sequence tests call nextPort alone; the bind tests hold a real port
 * with an occupant socket so the finder must skip it. After each bind attempt, nextPort shows
 * where the finder would resume, which tells how many candidates that attempt used.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "messaging/transport/PortFinder.h"
#include "messaging/transport/ZmqMonitoredServerSocket.h"
#include "messaging/transport/ZmqServerSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using Qelt::Senvara::Abi::TransportError;
using Qelt::Senvara::Abi::TransportLayer;
using Qelt::Senvara::MessagingSystem::PortFinder;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::makeInterrupts;

// The expected list holds the first nextPort results in order, and its length sets how many calls
// are made.
struct SequenceCase {
    std::string name;
    std::uint16_t minPort;
    std::uint16_t maxPort;
    std::vector<std::uint16_t> expected;
};

void PrintTo(const SequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class PortSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(PortSequenceTest, HandsOutCandidatesInTurn) {
    const SequenceCase& c = GetParam();
    // Five calls with only three attempts show that nextPort itself is not limited by the attempt
    // count.
    PortFinder finder(c.minPort, c.maxPort, 3);
    std::vector<std::uint16_t> handedOut;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        handedOut.push_back(finder.nextPort());
    }
    EXPECT_EQ(handedOut, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PortSequenceTest,
    ::testing::Values(SequenceCase{"ThreePorts", 50000, 50002, {50000, 50001, 50002, 50000, 50001}},
                      SequenceCase{"EndsAtTheTop", 65534, 65535, {65534, 65535, 65534, 65535}},
                      SequenceCase{"OnePort", 7000, 7000, {7000, 7000}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

TEST(PortFinderTest, RefusesBadLimits) {
    // Returns the invalid_argument text, or "<accepted>" when construction throws nothing.
    const auto textOf = [](auto make) {
        try {
            make();
        } catch (const std::invalid_argument& error) {
            return std::string(error.what());
        }
        return std::string("<accepted>");
    };
    EXPECT_EQ(textOf([] { PortFinder(5, 4); }), "Max port must be greater than min port");
    // The whole range counts 65,536 attempts, which is 0 in 16 bits.
    EXPECT_EQ(textOf([] { PortFinder(0, 65535); }), "Max attempts must be greater than 0");
    EXPECT_EQ(textOf([] { PortFinder(1, 2, 0); }), "Max attempts must be greater than 0");
}

class PortFinderBindTest : public ::testing::Test {
protected:
    std::shared_ptr<Qelt::Senvara::Abi::NerimContext> context_ = Qelt::Testing::makeContext();
};

TEST_F(PortFinderBindTest, SkipsATakenPortAndContinuesAfterTheOneItBound) {
    // The occupant stays alive for the whole test, so the taken port stays bound.
    auto [occupant, taken] = Qelt::Testing::takenPortFollowedByFreeOne(Qelt::Testing::zmqContextOf(*context_));
    // The top is taken + 9, capped at 65535 so the 16-bit value cannot wrap; for example, taken
    // 65530 gives a top of 65535.
    const std::uint16_t top = taken > 65526 ? 65535 : static_cast<std::uint16_t>(taken + 9);
    PortFinder finder(taken, top);
    ZmqServerSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    const auto bound = finder.bindToOpenPort(socket);
    EXPECT_EQ(bound.toString(), "tcp://localhost:" + std::to_string(taken + 1));
    EXPECT_TRUE(socket.isConnected());
    // The finder resumes after the port it bound, or wraps back to taken when taken + 2 passes the
    // top (taken 65534, top 65535).
    EXPECT_EQ(finder.nextPort(), taken + 2 > top ? taken : taken + 2);
}

TEST_F(PortFinderBindTest, AllAttemptsTaken) {
    auto [occupant, taken] = Qelt::Testing::takenPortFollowedByFreeOne(Qelt::Testing::zmqContextOf(*context_));
    // A one-port range with two attempts tries the taken port twice.
    PortFinder finder(taken, taken, 2);
    ZmqServerSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    try {
        finder.bindToOpenPort(socket);
        ADD_FAILURE() << "bound to a taken port";
    } catch (const TransportError& error) {
        const std::string port = std::to_string(taken);
        EXPECT_EQ(error.what(), "Unable to find open port in range of (" + port + ", " + port + ") on 2 attempts");
    }
    EXPECT_FALSE(socket.isConnected());
}

TEST_F(PortFinderBindTest, RangeStartingAtZeroEndsAtTheFirstCandidate) {
    PortFinder finder(0, 5, 6);
    ZmqServerSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    try {
        finder.bindToOpenPort(socket);
        ADD_FAILURE() << "bound";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "The given port is invalid, it must be greater than 0 and less than 65536, but it was 0");
    }
    // The invalid_argument for port 0 escapes bindToOpenPort instead of leading to a try on 1, yet
    // the finder has already moved past 0.
    EXPECT_EQ(finder.nextPort(), 1);
}

TEST_F(PortFinderBindTest, BuildersBindThroughTheFinder) {
    auto [occupant, taken] = Qelt::Testing::takenPortFollowedByFreeOne(Qelt::Testing::zmqContextOf(*context_));
    // The first attempt hits the taken port; the second binds taken + 1.
    PortFinder finder(taken, static_cast<std::uint16_t>(taken + 1), 2);
    auto [connectUri, server] = ZmqSocketBuilder(context_).buildMonitoredServerSocket(TransportLayer::TCP, finder);
    EXPECT_EQ(connectUri.toString(), "tcp://localhost:" + std::to_string(taken + 1));
    EXPECT_FALSE(server->isConnected());  // bound, but no peer accepted yet
}

}  // namespace
