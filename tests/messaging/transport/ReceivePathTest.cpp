#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "messaging/transport/ZmqClientSocket.h"
#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqMonitoredClientSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

// The receive step of plain and monitored sockets: frames already queued, wake-ups sent before, during and
// beside a receive, empty frames, time-outs, and a peer that sends and then goes away.
namespace {

using namespace std::chrono_literals;
using Qelt::Senvara::Abi::NerimContext;
using Qelt::Senvara::Abi::NotConnectedError;
using Qelt::Senvara::MessagingSystem::BaseZmqSocket;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqInboundTransport;
using Qelt::Senvara::MessagingSystem::ZmqInterruptSockets;
using Qelt::Senvara::MessagingSystem::ZmqMonitoredClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::LogCapture;
using Qelt::Testing::makeInterrupts;
using Qelt::Testing::PeerSocket;
using Qelt::Testing::runBounded;

constexpr char lostPeerWarning[] =
    "BaseZmqMonitoredSocket.poll: No message received: monitor received stopped event";

std::string textOf(const std::unique_ptr<zmq::message_t>& message) {
    return message ? message->to_string() : std::string("<null>");
}

// The socket under test, connected to a raw peer that binds; the test keeps a view of its wake-ups.
struct Connection {
    std::unique_ptr<PeerSocket> peer;
    std::shared_ptr<BaseZmqSocket> socket;
    ZmqInterruptSockets* interrupts = nullptr;
};

struct SocketCase {
    std::string name;
    std::function<Connection(const std::shared_ptr<NerimContext>&)> connect;
};

void PrintTo(const SocketCase& socketCase, std::ostream* os) {
    *os << socketCase.name;
}

// A client socket of the type (plain or monitored) connected to a peer bound at a fresh endpoint.
template <typename Socket>
Connection connectTo(const std::shared_ptr<NerimContext>& context, bool overTcp) {
    Connection connection;
    connection.peer =
        std::make_unique<PeerSocket>(Qelt::Testing::zmqContextOf(*context), zmq::socket_type::pair);
    Uri endpoint = ZmqSocketBuilder::createUniqueInprocUri();
    if (overTcp) {
        connection.peer->bindLoopback();
        endpoint = Uri(connection.peer->connectUri());
    } else {
        connection.peer->socket().bind(endpoint.toString());
    }
    auto interrupts = makeInterrupts(context);
    connection.interrupts = interrupts.get();
    auto socket = std::make_shared<Socket>(zmq::socket_type::pair, std::move(interrupts), context);
    if constexpr (std::is_same_v<Socket, ZmqMonitoredClientSocket>) {
        socket->initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    }
    socket->connect(endpoint);
    connection.socket = socket;
    return connection;
}

const SocketCase socketCases[] = {
    {"InprocClient", [](const auto& context) { return connectTo<ZmqClientSocket>(context, false); }},
    {"TcpClient", [](const auto& context) { return connectTo<ZmqClientSocket>(context, true); }},
    {"MonitoredTcpClient",
     [](const auto& context) { return connectTo<ZmqMonitoredClientSocket>(context, true); }},
};

class ReceivePathTest : public ::testing::TestWithParam<SocketCase> {
protected:
    void SetUp() override { connection_ = GetParam().connect(context_); }

    BaseZmqSocket& socket() { return *connection_.socket; }
    ZmqInterruptSockets& interrupts() { return *connection_.interrupts; }

    // Blocks until the peer's frame has left (a TCP peer waits for the connection).
    void peerSends(const std::string& bytes) {
        ASSERT_TRUE(runBounded([&] { return connection_.peer->trySend(bytes, zmq::send_flags::none); }, 10s,
                               "the peer's send"));
    }
    void peerSendsEmptyFrame() {
        ASSERT_TRUE(runBounded(
            [&] {
                return connection_.peer->socket().send(zmq::message_t(), zmq::send_flags::none).has_value();
            },
            10s, "the peer's empty frame"));
    }
    // Gives frames already sent time to reach the socket's queue, so that the receive finds them there.
    // Nothing depends on it but which path the receive takes.
    static void letFramesArrive() { std::this_thread::sleep_for(100ms); }

    std::unique_ptr<zmq::message_t> receive(int timeout) {
        return runBounded([&] { return socket().recv(timeout); }, 10s, "the receive");
    }

    // No wake-up is left: a receive without limit waits for the frame sent a little later.
    void expectNextReceiveWaitsForAFrame() {
        EXPECT_FALSE(interrupts().hasPendingWakeUp());
        std::string received;
        std::thread reader([&] { received = textOf(socket().recv(-1)); });
        std::this_thread::sleep_for(50ms);
        peerSends("later");
        runBounded([&reader] { reader.join(); }, 10s, "the waiting receive");
        EXPECT_EQ(received, "later");
    }

    std::shared_ptr<NerimContext> context_ = Qelt::Testing::makeContext();
    Connection connection_;
};

TEST_P(ReceivePathTest, QueuedFramesArriveInOrder) {
    constexpr int frames = 200;
    for (int i = 0; i < frames; ++i) {
        peerSends("frame " + std::to_string(i));
    }
    letFramesArrive();
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(textOf(receive(5000)), "frame " + std::to_string(i));
    }
    EXPECT_EQ(receive(0), nullptr);
}

TEST_P(ReceivePathTest, WakeUpAloneEndsTheNextReceiveAndIsConsumed) {
    socket().interruptRecv();
    EXPECT_TRUE(interrupts().hasPendingWakeUp());
    EXPECT_EQ(receive(-1), nullptr);
    expectNextReceiveWaitsForAFrame();
}

TEST_P(ReceivePathTest, QueuedFrameAndWakeUpAreBothTakenInOneCall) {
    peerSends("data");
    letFramesArrive();
    socket().interruptRecv();
    EXPECT_EQ(textOf(receive(-1)), "data");
    expectNextReceiveWaitsForAFrame();
}

TEST_P(ReceivePathTest, WakeUpFromAnotherThreadEndsABlockedReceive) {
    std::atomic<bool> ended{false};
    std::unique_ptr<zmq::message_t> received;
    std::thread reader([&] {
        received = socket().recv(-1);
        ended = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(ended);
    socket().interruptRecv();
    runBounded([&reader] { reader.join(); }, 10s, "the woken receive");
    EXPECT_EQ(received, nullptr);
    expectNextReceiveWaitsForAFrame();
}

TEST_P(ReceivePathTest, EmptyFrameIsDiscarded) {
    peerSendsEmptyFrame();
    peerSends("next");
    letFramesArrive();
    EXPECT_EQ(receive(5000), nullptr);
    EXPECT_EQ(textOf(receive(5000)), "next");
}

TEST_P(ReceivePathTest, TimeOutsEndWithoutAFrame) {
    for (const int timeout : {0, 1, 30}) {
        EXPECT_EQ(receive(timeout), nullptr) << "time-out " << timeout;
    }
    expectNextReceiveWaitsForAFrame();
}

// Frames and wake-ups from two other threads at once: every frame arrives in order, a receive ends
// without a frame only for a wake-up, and once both threads are done no wake-up stays behind.
TEST_P(ReceivePathTest, FramesAndWakeUpsRacingFromOtherThreads) {
    constexpr int rounds = 500;
    std::thread sender([this] {
        for (int i = 0; i < rounds; ++i) {
            connection_.peer->trySend("frame " + std::to_string(i), zmq::send_flags::none);
        }
    });
    std::thread waker([this] {
        for (int i = 0; i < rounds; ++i) {
            socket().interruptRecv();
            std::this_thread::yield();
        }
    });
    const auto [frames, nulls] = runBounded(
        [this] {
            std::vector<std::string> received;
            int withoutFrame = 0;
            while (received.size() < static_cast<std::size_t>(rounds) && withoutFrame <= rounds) {
                if (auto frame = socket().recv(-1)) {
                    received.push_back(frame->to_string());
                } else {
                    ++withoutFrame;
                }
            }
            return std::make_pair(received, withoutFrame);
        },
        30s, "receiving the raced frames");
    runBounded(
        [&] {
            sender.join();
            waker.join();
        },
        10s, "the sender and the waker");
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(rounds));
    for (int i = 0; i < rounds; ++i) {
        EXPECT_EQ(frames[i], "frame " + std::to_string(i));
    }
    EXPECT_LE(nulls, rounds);
    // Wake-ups sent after the last frame was taken end one receive each.
    for (int i = 0; i <= rounds && interrupts().hasPendingWakeUp(); ++i) {
        EXPECT_EQ(receive(-1), nullptr);
    }
    expectNextReceiveWaitsForAFrame();
}

INSTANTIATE_TEST_SUITE_P(Sockets, ReceivePathTest, ::testing::ValuesIn(socketCases),
                         [](const ::testing::TestParamInfo<SocketCase>& info) { return info.param.name; });

// A peer that sends and then goes away: every frame it sent is delivered before the loss is reported,
// and the loss is reported once; also when a wake-up makes each receive look at every socket.
struct LostPeerCase {
    std::string name;
    bool wakeUpBeforeEachReceive;
};

void PrintTo(const LostPeerCase& lostPeerCase, std::ostream* os) {
    *os << lostPeerCase.name;
}

class LostPeerReceiveTest : public ::testing::TestWithParam<LostPeerCase> {};

TEST_P(LostPeerReceiveTest, QueuedFramesAreDeliveredBeforeTheLoss) {
    constexpr int frames = 300;
    auto context = Qelt::Testing::makeContext();
    Connection connection = connectTo<ZmqMonitoredClientSocket>(context, true);
    ZmqInboundTransport transport(connection.socket);
    BaseZmqSocket& socket = *connection.socket;
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(runBounded(
            [&] { return connection.peer->trySend("frame " + std::to_string(i), zmq::send_flags::none); },
            10s, "the peer's send"));
    }
    // The peer's frames leave before its connection ends.
    connection.peer->socket().set(zmq::sockopt::linger, 5000);
    connection.peer->close();
    std::this_thread::sleep_for(300ms);

    LogCapture log;
    const bool wakeUp = GetParam().wakeUpBeforeEachReceive;
    const auto received = runBounded(
        [&socket, wakeUp] {
            std::vector<std::string> texts;
            while (socket.isConnected()) {
                if (wakeUp) {
                    socket.interruptRecv();
                }
                if (auto frame = socket.recv(1000)) {
                    texts.push_back(frame->to_string());
                }
            }
            return texts;
        },
        30s, "receiving until the loss");
    ASSERT_EQ(received.size(), static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(received[i], "frame " + std::to_string(i));
    }
    const auto warnings = log.messagesAt(log4cplus::WARN_LOG_LEVEL);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), lostPeerWarning), 1);
    EXPECT_FALSE(transport.isConnected());
    EXPECT_THROW(transport.waitForNextMessage(0), NotConnectedError);
}

INSTANTIATE_TEST_SUITE_P(Receives, LostPeerReceiveTest,
                         ::testing::Values(LostPeerCase{"Plain", false},
                                           LostPeerCase{"WakeUpBeforeEach", true}),
                         [](const ::testing::TestParamInfo<LostPeerCase>& info) { return info.param.name; });

}  // namespace
