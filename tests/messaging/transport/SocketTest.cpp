/*
 * Tests the client and server sockets, their wake-up channel ZmqInterruptSockets, and how a
 * receive behaves under wake-ups, close and signals. The SocketTest fixture binds a server and
 * connects a client over a fresh inproc endpoint on one shared context. Inspectable exposes the
 * ZeroMQ socket underneath, so a test can check its handle and options. Every wait that could hang
 * goes through runBounded, so a stuck step fails under its own name. LogCapture pins the exact
 * warning, error and trace texts.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "messaging/transport/ZmqClientSocket.h"
#include "messaging/transport/ZmqServerSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "messaging/transport/ZmqUtils.h"
#include "support/errors/Errors.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace Qelt::Senvara::Abi {

// A message type prints as its name in test listings and failure reports.
static void PrintTo(MessageType type, std::ostream* os) {
    *os << messageTypeNames().at(type);
}

}  // namespace Qelt::Senvara::Abi

namespace {

using namespace std::chrono_literals;
using Qelt::Senvara::Abi::MessageType;
using Qelt::Senvara::Abi::NerimContext;
using Qelt::Senvara::Abi::TransportError;
using Qelt::Senvara::MessagingSystem::BaseZmqSocket;
using Qelt::Senvara::MessagingSystem::getSendPollTimeout;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqInterruptSockets;
using Qelt::Senvara::MessagingSystem::ZmqServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::LogCapture;
using Qelt::Testing::makeInterrupts;
using Qelt::Testing::runBounded;
namespace ZmqUtils = Qelt::Senvara::MessagingSystem::ZmqUtils;

// A client or server socket that lets a test look at the ZeroMQ socket underneath. The most-derived class
// builds the shared virtual base.
template <typename Socket>
class Inspectable : public Socket {
public:
    // Because the most-derived class initializes the virtual base, Socket's own initializer for it
    // is skipped. Socket therefore gets nullptr for its arguments, and the real interrupt sockets
    // and context reach BaseZmqSocket.
    Inspectable(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                std::shared_ptr<NerimContext> context)
        : BaseZmqSocket(type, std::move(interruptSockets), std::move(context)), Socket(type, nullptr, nullptr) {}
    using Socket::getSocket;
};

using InspectableClientSocket = Inspectable<ZmqClientSocket>;
using InspectableServerSocket = Inspectable<ZmqServerSocket>;

// A connected inproc PAIR: the socket under test (client) and its server peer.
class SocketTest : public ::testing::Test {
protected:
    // Both sockets take context_, as inproc endpoints are only reachable within one ZeroMQ
    // context. The ASSERTs stop the test if binding or connecting fails.
    void SetUp() override {
        server_ = std::make_unique<InspectableServerSocket>(zmq::socket_type::pair, makeInterrupts(context_), context_);
        ASSERT_TRUE(server_->bind(endpoint_));
        client_ = std::make_unique<InspectableClientSocket>(zmq::socket_type::pair, makeInterrupts(context_), context_);
        ASSERT_TRUE(client_->connect(endpoint_));
    }

    // A time-out of 0 means the send does not wait for writability, so it returns false at once if
    // the frame cannot be queued.
    bool serverSends(const std::string& bytes) { return server_->send(zmq::const_buffer(bytes.data(), bytes.size()), 0); }

    // No wake-up is pending: a blocking receive waits for the frame sent a little later.
    void expectNextReceiveWaitsForAFrame() {
        // received is written by the reader thread and read only after join, so it needs no
        // atomic.
        std::string received;
        std::thread reader([&] { received = textOf(client_->recv(-1)); });
        // The pause lets the reader block before the frame exists. If a wake-up were still
        // pending, the receive would return null at once and received would read "<null>".
        std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(serverSends("later"));
        runBounded([&reader] { reader.join(); }, 10s, "the waiting receive");
        EXPECT_EQ(received, "later");
    }

    // A null message comes from a wake-up, a time-out or a discarded empty frame. It is shown as
    // "<null>", so a failed comparison says which happened.
    static std::string textOf(const std::unique_ptr<zmq::message_t>& message) {
        return message ? message->to_string() : std::string("<null>");
    }

    // Members are destroyed in reverse order, so client_ and server_ release their shares of
    // context_ before it goes.
    std::shared_ptr<NerimContext> context_ = Qelt::Testing::makeContext();
    Uri endpoint_ = ZmqSocketBuilder::createUniqueInprocUri();
    std::unique_ptr<InspectableServerSocket> server_;
    std::unique_ptr<InspectableClientSocket> client_;
};

// The server's receive uses a 5000 ms time-out rather than -1, so a lost reply fails instead of
// hanging.
TEST_F(SocketTest, FramesTravelBothWays) {
    ASSERT_TRUE(serverSends("ping"));
    EXPECT_EQ(textOf(runBounded([this] { return client_->recv(-1); }, 10s, "receive")), "ping");
    const std::string reply = "pong";
    ASSERT_TRUE(client_->send(zmq::const_buffer(reply.data(), reply.size()), 50));
    EXPECT_EQ(textOf(server_->recv(5000)), "pong");
}

// A raw PeerSocket on its own endpoint is used so the test can send a two-part message with
// sndmore. Each part must come back from a separate recv.
TEST_F(SocketTest, MultipartFrameIsReadAsSeparateFrames) {
    Qelt::Testing::PeerSocket peer(Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair);
    const Uri endpoint = ZmqSocketBuilder::createUniqueInprocUri();
    peer.socket().bind(endpoint.toString());
    auto socket = std::make_unique<ZmqClientSocket>(zmq::socket_type::pair, makeInterrupts(context_), context_);
    socket->connect(endpoint);
    // sndmore marks "first" as not the last part, and ZeroMQ delivers both parts together once
    // "second" is sent.
    ASSERT_TRUE(peer.trySend("first", zmq::send_flags::sndmore));
    ASSERT_TRUE(peer.trySend("second"));
    EXPECT_EQ(textOf(socket->recv(5000)), "first");
    EXPECT_EQ(textOf(socket->recv(5000)), "second");
}

// A wake-up queued before the receive starts makes even an unbounded recv(-1) return null without
// waiting.
TEST_F(SocketTest, WakeUpSentBeforeAReceiveEndsIt) {
    client_->interruptRecv();
    EXPECT_EQ(runBounded([this] { return client_->recv(-1); }, 10s, "receive after a wake-up"), nullptr);
}

// Wake-ups are counted, not merged. Three queued wake-ups end exactly three receives, and the
// fourth receive waits for a real frame.
TEST_F(SocketTest, EachWakeUpEndsOneReceive) {
    constexpr int wakeUps = 3;
    for (int i = 0; i < wakeUps; ++i) {
        client_->interruptRecv();
    }
    for (int i = 0; i < wakeUps; ++i) {
        EXPECT_EQ(runBounded([this] { return client_->recv(-1); }, 10s, "receive after a wake-up"), nullptr);
    }
    expectNextReceiveWaitsForAFrame();
}

// interruptRecv from the main thread ends a recv(-1) blocked in the reader. If the wake-up lands
// before the reader blocks, the queued wake-up ends the receive the same way.
TEST_F(SocketTest, WakeUpFromAnotherThreadEndsABlockedReceive) {
    std::atomic<bool> received{false};
    std::thread reader([&] {
        received = client_->recv(-1) == nullptr;
    });
    std::this_thread::sleep_for(50ms);
    client_->interruptRecv();
    runBounded([&reader] { reader.join(); }, 10s, "the woken receive");
    EXPECT_TRUE(received);
}

TEST_F(SocketTest, CloseFromAnotherThreadEndsABlockedReceive) {
    // The reader usually blocks before the close; on a loaded machine it may only start its receive
    // after it, which refuses with TransportError. Either way the receive must end.
    std::atomic<bool> endedWithoutFrame{false};
    std::thread reader([this, &endedWithoutFrame] {
        try {
            endedWithoutFrame = client_->recv(-1) == nullptr;
        } catch (const TransportError&) {
            endedWithoutFrame = true;
        }
    });
    std::this_thread::sleep_for(50ms);
    // close runs on a different thread from the blocked receive. The receive must end either with
    // null or with a TransportError.
    client_->close();
    runBounded([&reader] { reader.join(); }, 10s, "the receive ended by close");
    EXPECT_TRUE(endedWithoutFrame);
    EXPECT_FALSE(client_->isConnected());
}

// The receive returns the frame and also consumes the pending wake-up, so the next blocking
// receive must wait for a new frame.
TEST_F(SocketTest, FrameAndWakeUpTogetherAreBothConsumed) {
    ASSERT_TRUE(serverSends("data"));
    client_->interruptRecv();
    EXPECT_EQ(textOf(client_->recv(5000)), "data");
    expectNextReceiveWaitsForAFrame();
}

// The empty frame goes out on the raw ZeroMQ socket, because the wrapper's send refuses empty
// buffers. The client's recv drops it and returns null, and the following frame still arrives.
TEST_F(SocketTest, EmptyFrameIsDiscarded) {
    ASSERT_TRUE(server_->getSocket()->send(zmq::message_t(), zmq::send_flags::dontwait).has_value());
    EXPECT_EQ(client_->recv(5000), nullptr);
    ASSERT_TRUE(serverSends("next"));
    EXPECT_EQ(textOf(client_->recv(5000)), "next");
}

// With nothing queued, a time-out of 0 returns null at once instead of blocking.
TEST_F(SocketTest, ReceiveWithoutWaitingReturnsAtOnce) {
    EXPECT_EQ(client_->recv(0), nullptr);
}

// The empty-buffer check comes before the connected check. On a closed socket an empty send
// returns false with the same warning, where a non-empty send throws. That gives two warnings in
// all.
TEST_F(SocketTest, EmptyBufferIsNeverSentEvenWhenClosed) {
    LogCapture log;
    EXPECT_FALSE(client_->send(zmq::const_buffer(nullptr, 0), 0));
    client_->close();
    EXPECT_FALSE(client_->send(zmq::const_buffer(nullptr, 0), 50));
    EXPECT_EQ(log.messagesAt(log4cplus::WARN_LOG_LEVEL),
              std::vector<std::string>(2, "BaseZmqSocket.send warning: tried to send an empty message"));
}

// A second close adds no warning: the only warning logged is interruptRecv's. After close, recv
// and send throw TransportError, interruptRecv only warns, and the ZeroMQ handle is null.
TEST_F(SocketTest, ClosedSocketRefusesEverything) {
    LogCapture log;
    client_->close();
    client_->close();
    EXPECT_FALSE(client_->isConnected());
    try {
        client_->recv(0);
        ADD_FAILURE() << "receive on a closed socket";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "BaseZmqSocket.recv error: tried to recv on a socket that is not connected");
    }
    const std::string bytes = "x";
    try {
        client_->send(zmq::const_buffer(bytes.data(), 1), 0);
        ADD_FAILURE() << "send on a closed socket";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "BaseZmqSocket.send error: tried to send on a socket that is not connected");
    }
    client_->interruptRecv();
    EXPECT_EQ(log.messagesAt(log4cplus::WARN_LOG_LEVEL),
              std::vector<std::string>{"BaseZmqSocket.interruptRecv: cannot interrupt a socket that is not connected"});
    EXPECT_EQ(client_->getSocket()->handle(), nullptr);
}

// A repeated connect or bind throws std::logic_error naming the refused URI. The socket keeps its
// first endpoint.
TEST_F(SocketTest, ConnectAndBindHappenOnce) {
    const Uri other = ZmqSocketBuilder::createUniqueInprocUri();
    try {
        client_->connect(other);
        ADD_FAILURE() << "second connect";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(error.what(), "Socket has already been connected. Did not connect to " + other.toString());
    }
    try {
        server_->bind(other);
        ADD_FAILURE() << "second bind";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(error.what(), "Bind error: socket has already been bound. Did not bind to " + other.toString());
    }
    // The first connection stays.
    ASSERT_TRUE(serverSends("still"));
    EXPECT_EQ(textOf(client_->recv(5000)), "still");
    // A successful connect sets the client's linger to 1, while the bound server keeps ZeroMQ's
    // default of -1.
    EXPECT_EQ(client_->getSocket()->get(zmq::sockopt::linger), 1);
    EXPECT_EQ(server_->getSocket()->get(zmq::sockopt::linger), -1);
}

// Neither socket counts as connected until connect or bind succeeds, and recv throws
// TransportError meanwhile.
TEST(ClientServerSocketTest, FreshSocketsAreNotConnected) {
    auto context = Qelt::Testing::makeContext();
    ZmqClientSocket client(zmq::socket_type::pair, makeInterrupts(context), context);
    ZmqServerSocket server(zmq::socket_type::pair, makeInterrupts(context), context);
    EXPECT_FALSE(client.isConnected());
    EXPECT_FALSE(server.isConnected());
    EXPECT_THROW(client.recv(0), TransportError);
}

// The check on interrupt sockets runs in the constructor, so no socket object exists after the
// throw.
TEST(ClientServerSocketTest, NullInterruptSocketsAreRefused) {
    auto context = Qelt::Testing::makeContext();
    try {
        ZmqClientSocket client(zmq::socket_type::pair, nullptr, context);
        ADD_FAILURE() << "constructed";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "BaseZmqSocket.ctor error: interrupt sockets cannot be null");
    }
}

// A failed bind leaves the server unbound, so a later bind to another endpoint still succeeds.
TEST(ClientServerSocketTest, RefusedBindLeavesTheSocketFreeToBindElsewhere) {
    auto context = Qelt::Testing::makeContext();
    Qelt::Testing::PeerSocket occupant(Qelt::Testing::zmqContextOf(*context), zmq::socket_type::pair);
    const std::uint16_t port = occupant.bindLoopback();
    InspectableServerSocket server(zmq::socket_type::pair, makeInterrupts(context), context);
    const Uri taken("tcp://127.0.0.1:" + std::to_string(port));
    try {
        server.bind(taken);
        ADD_FAILURE() << "bound to a taken port";
    } catch (const TransportError& error) {
        // The expected text embeds the library's own EADDRINUSE message, so it matches on any
        // platform.
        EXPECT_EQ(error.what(), "Bind error: zmq error: " + ZmqUtils::formatZmqError(zmq::error_t(EADDRINUSE)) +
                                    "; Could not bind socket socket to " + taken.toString());
    }
    EXPECT_FALSE(server.isConnected());
    EXPECT_TRUE(server.bind(ZmqSocketBuilder::createUniqueInprocUri()));
    EXPECT_TRUE(server.isConnected());
}

TEST(ClientServerSocketTest, RefusedConnectIsATransportErrorAndSetsNoLinger) {
    auto context = Qelt::Testing::makeContext();
    InspectableClientSocket client(zmq::socket_type::pair, makeInterrupts(context), context);
    // A socket path longer than the system allows is refused at once.
    const Uri unreachable("ipc://" + std::string(200, 'p'));
    try {
        client.connect(unreachable);
        ADD_FAILURE() << "connected";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.what(), "Socket connect exception: zmq error: " +
                                    ZmqUtils::formatZmqError(zmq::error_t(ENAMETOOLONG)) +
                                    "; Could not connect socket to : " + unreachable.toString());
    }
    EXPECT_FALSE(client.isConnected());
    // Linger is still ZeroMQ's default of -1, so linger is set only after a connect succeeds.
    EXPECT_EQ(client.getSocket()->get(zmq::sockopt::linger), -1);
}

// What a bound PAIR without a peer does with a frame of each type: control frames wait for writability
// (50 ms) and time out, data frames fail at once and log the first loss.
class SendWithoutPeerTest : public ::testing::TestWithParam<MessageType> {};

// Each message type's time-out comes from getSendPollTimeout, and two sends go to a PAIR with no
// peer. A time-out of 0 fails at once and logs a single error for both losses. A positive time-out
// polls, times out without an error, and leaves one trace line per send.
TEST_P(SendWithoutPeerTest, DropsTheFrameByItsTypesRule) {
    auto context = Qelt::Testing::makeContext();
    ZmqServerSocket lonely(zmq::socket_type::pair, makeInterrupts(context), context);
    ASSERT_TRUE(lonely.bind(ZmqSocketBuilder::createUniqueInprocUri()));
    LogCapture log;
    const std::string frame = "frame";
    const int timeout = getSendPollTimeout(GetParam());
    EXPECT_FALSE(lonely.send(zmq::const_buffer(frame.data(), frame.size()), timeout));
    EXPECT_FALSE(lonely.send(zmq::const_buffer(frame.data(), frame.size()), timeout));
    const auto errors = log.errors();
    if (timeout == 0) {
        EXPECT_EQ(errors, std::vector<std::string>{"BaseZmqSocket.sendMsg error: failed to send message"});
    } else {
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Trace lines are checked only when trace logging is enabled, as otherwise none are
        // emitted.
        if (log.isEnabledFor(log4cplus::TRACE_LOG_LEVEL)) {
            EXPECT_EQ(log.messagesAt(log4cplus::TRACE_LOG_LEVEL),
                      std::vector<std::string>(2, "No Message sent. Poll timed out while waiting to send a message"));
        }
    }
}

// Which of these types wait and which fail at once is decided by getSendPollTimeout, not by this
// list.
INSTANTIATE_TEST_SUITE_P(MessageTypes, SendWithoutPeerTest,
                         ::testing::Values(MessageType::SessionControlSignal, MessageType::ModuleControlSignal,
                                           MessageType::SubscriptionList, MessageType::DataVaultAction,
                                           MessageType::DataVaultResult, MessageType::ConnectionStatusSignal,
                                           MessageType::ConnectionInfo, MessageType::ConnectionInfoQuery,
                                           MessageType::SubscriptionResultList, MessageType::SubscriptionAuth,
                                           MessageType::HeartRate, MessageType::EyeTracking,
                                           MessageType::CognitiveLoad, MessageType::CameraImage,
                                           MessageType::AudioFrame, MessageType::null),
                         [](const ::testing::TestParamInfo<MessageType>& info) {
                             // messageTypeNames().at throws for a type with no name, so every
                             // listed type needs an entry there.
                             return Qelt::Senvara::Abi::messageTypeNames().at(info.param);
                         });

// ZmqInterruptSockets accepts only inproc endpoints. Both tcp and ipc are refused with
// std::invalid_argument before anything is bound.
TEST(InterruptSocketsTest, RefusesEndpointsThatAreNotInproc) {
    auto context = Qelt::Testing::makeContext();
    for (const char* text : {"tcp://127.0.0.1:5", "ipc://wake"}) {
        try {
            ZmqInterruptSockets sockets{Uri(text), context};
            ADD_FAILURE() << "accepted " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(),
                      "Failed to set up interrupt socket at location " + std::string(text) + " transport must be inproc");
        }
    }
}

// While the first pair holds the inproc endpoint, a second bind in the same context fails with
// EADDRINUSE, reported as TransportError.
TEST(InterruptSocketsTest, TakenEndpointIsATransportError) {
    auto context = Qelt::Testing::makeContext();
    const Uri endpoint = ZmqSocketBuilder::createUniqueInprocUri();
    ZmqInterruptSockets first(endpoint, context);
    try {
        ZmqInterruptSockets second(endpoint, context);
        ADD_FAILURE() << "bound twice";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.what(), "ZmqInteruptSocket.init exception: " +
                                    ZmqUtils::formatZmqError(zmq::error_t(EADDRINUSE)) +
                                    "Could not create connect sockets at address " + endpoint.toString());
    }
}

// 2000 unread wake-ups are accepted; the next sendInterruptMsg throws TransportError instead of
// blocking.
TEST(InterruptSocketsTest, The2001stPendingWakeUpIsRefused) {
    auto context = Qelt::Testing::makeContext();
    ZmqInterruptSockets sockets(ZmqSocketBuilder::createUniqueInprocUri(), context);
    for (int i = 0; i < 2000; ++i) {
        sockets.sendInterruptMsg();
    }
    try {
        sockets.sendInterruptMsg();
        ADD_FAILURE() << "2,001st wake-up taken";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "ZmqInterruptSocket.sendInterruptMsg: failed to send interrupt msg");
    }
}

// Receiving with no wake-up queued only logs a warning and does not throw. Each wake-up message is
// one byte long.
TEST(InterruptSocketsTest, ReceivingWithNothingPendingOnlyWarns) {
    auto context = Qelt::Testing::makeContext();
    ZmqInterruptSockets sockets(ZmqSocketBuilder::createUniqueInprocUri(), context);
    LogCapture log;
    sockets.recvInterruptMsg();
    EXPECT_EQ(log.messagesAt(log4cplus::WARN_LOG_LEVEL),
              std::vector<std::string>{"ZmqInterruptSocket.recvInterruptMsg: did not receive interrupt msg"});
    EXPECT_EQ(ZmqInterruptSockets::createInterruptMsg().size(), 1u);
}

// A close whose wake-up cannot be sent (its queue is full) still closes the ZeroMQ socket, so the context
// can end afterwards.
TEST(CloseTest, FailedWakeUpStillClosesTheSocket) {
    // Queuing 2000 unread wake-ups fills the queue, so the wake-up that close sends itself fails.
    auto context = Qelt::Testing::makeContext();
    auto client = std::make_unique<InspectableClientSocket>(zmq::socket_type::pair, makeInterrupts(context), context);
    client->connect(ZmqSocketBuilder::createUniqueInprocUri());
    for (int i = 0; i < 2000; ++i) {
        client->interruptRecv();
    }
    LogCapture log;
    client->close();
    EXPECT_EQ(client->getSocket()->handle(), nullptr);
    // The failed wake-up is logged twice: once by sendInterruptMsg and again as close's own error.
    // Close still goes on to close the ZeroMQ socket.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "ZmqInterruptSocket.sendInterruptMsg: failed to send interrupt msg",
                                "BaseZmqSocket.close error: ZmqInterruptSocket.sendInterruptMsg: failed to send interrupt msg",
                            }));
    // The context can end only because the client's ZeroMQ socket was closed despite the error.
    runBounded(
        [&] {
            client.reset();
            context.reset();
        },
        10s, "ending the context after a failed wake-up");
}

// A signal handled on the thread that waits in a receive must not end the wait with an error.
extern "C" void ignoreSignal(int) {}

// Handles SIGUSR1 with ignoreSignal while it lives. A poll is never restarted after a handled signal,
// even with SA_RESTART: the receive sees EINTR.
class IgnoredSignal {
public:
    // An empty sa_mask blocks no other signals while the handler runs. installed_ records whether
    // sigaction succeeded, so the destructor restores only a disposition it actually replaced.
    IgnoredSignal() {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        installed_ = sigaction(SIGUSR1, &action, &previous_) == 0;
    }
    // A copy would restore previous_ a second time, so copying is deleted.
    IgnoredSignal(const IgnoredSignal&) = delete;
    IgnoredSignal& operator=(const IgnoredSignal&) = delete;
    ~IgnoredSignal() {
        if (installed_) {
            sigaction(SIGUSR1, &previous_, nullptr);
        }
    }
    bool installed() const { return installed_; }

private:
    // previous_ holds the SIGUSR1 disposition in force before construction.
    struct sigaction previous_ {};
    bool installed_ = false;
};

// The same check runs with an unbounded wait and with a 20000 ms time-out. Twenty signals arrive 5
// ms apart, about 100 ms in all, and then a frame is sent. The receive must return that frame and
// not throw.
TEST_F(SocketTest, SignalDuringABlockedReceiveDoesNotEndIt) {
    const IgnoredSignal handler;
    ASSERT_TRUE(handler.installed());

    for (const int timeout : {-1, 20000}) {
        std::atomic<bool> started{false};
        std::string received;
        std::string failure;
        std::thread reader([&] {
            started = true;
            try {
                received = textOf(client_->recv(timeout));
            } catch (const std::exception& error) {
                failure = error.what();
            }
        });
        // Spinning on started ensures the reader thread runs before it is signalled. The receive
        // may still start after some signals, which the test tolerates.
        while (!started) {
            std::this_thread::yield();
        }
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(5ms);
            // pthread_kill targets only the reader, so the handler interrupts that thread's poll.
            pthread_kill(reader.native_handle(), SIGUSR1);
        }
        ASSERT_TRUE(serverSends("after signals"));
        runBounded([&reader] { reader.join(); }, 30s, "the signalled receive");
        // An empty failure shows that the interrupted poll did not surface as an exception.
        EXPECT_EQ(failure, "") << "time-out " << timeout;
        EXPECT_EQ(received, "after signals") << "time-out " << timeout;
    }
}

// After a signal the receive waits only for what is left of its time-out: were the whole time-out
// waited again, signals that keep coming would hold it far past its end.
TEST_F(SocketTest, SignalsDuringATimedReceiveDoNotProlongIt) {
    const IgnoredSignal handler;
    ASSERT_TRUE(handler.installed());
    // With signals every 50 ms, restarting the full 300 ms after each one would keep the receive
    // going until the signals stop, about a second later.
    constexpr std::chrono::milliseconds timeout = 300ms;
    // The signals come for about a second, far longer than the time-out.
    constexpr int signals = 20;
    constexpr std::chrono::milliseconds signalInterval = 50ms;

    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // waited, receivedFrame and failure are read only after join, so plain variables suffice.
    std::chrono::steady_clock::duration waited{};
    bool receivedFrame = false;
    std::string failure;
    std::thread reader([&] {
        started = true;
        const auto start = std::chrono::steady_clock::now();
        try {
            receivedFrame = client_->recv(static_cast<int>(timeout.count())) != nullptr;
        } catch (const std::exception& error) {
            failure = error.what();
        }
        waited = std::chrono::steady_clock::now() - start;
        finished = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The loop stops once the reader has finished, so no signals go to a thread that has already
    // returned.
    for (int i = 0; i < signals && !finished; ++i) {
        std::this_thread::sleep_for(signalInterval);
        pthread_kill(reader.native_handle(), SIGUSR1);
    }
    runBounded([&reader] { reader.join(); }, 30s, "the signalled receive");

    EXPECT_EQ(failure, "");
    EXPECT_FALSE(receivedFrame);
    // Generous on both sides: it must neither end at the first signal nor outlast the signals.
    const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
    // Worked bounds: the wait must be at least 300 - 50 = 250 ms, so the first signal at about 50
    // ms did not end it. It must be under 700 ms, well short of the roughly 1000 ms the signals
    // would last.
    EXPECT_GE(waitedMs, (timeout - 50ms).count());
    EXPECT_LT(waitedMs, 700);
}

}  // namespace
