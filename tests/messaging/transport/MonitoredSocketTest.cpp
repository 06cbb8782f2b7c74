/*
 * Tests the monitored pair sockets, which learn of connection and loss from a ZeroMQ socket
 * monitor read over an inproc location. These sockets count as connected only through that monitor
 * and connect only to TCP peers. Once they report a lost peer they stay lost: they neither
 * reconnect to a returning peer nor keep retrying, and they close promptly even when unread
 * monitor events have backed up. QuickRetryMonitoredSocket shortens ZeroMQ's reconnect interval to
 * provoke these effects quickly. CountingListener watches a port with plain TCP, and the fixture
 * owns the context and a peer socket.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "messaging/transport/ZmqInboundTransport.h"
#include "messaging/transport/ZmqMonitoredClientSocket.h"
#include "messaging/transport/ZmqMonitoredServerSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "support/errors/Errors.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using namespace std::chrono_literals;
using Qelt::Senvara::Abi::NerimContext;
using Qelt::Senvara::Abi::NotConnectedError;
using Qelt::Senvara::Abi::TransportError;
using Qelt::Senvara::Abi::TransportLayer;
using Qelt::Senvara::MessagingSystem::BaseZmqSocket;
using Qelt::Senvara::MessagingSystem::BaseZmqMonitoredSocket;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqInboundTransport;
using Qelt::Senvara::MessagingSystem::ZmqInterruptSockets;
using Qelt::Senvara::MessagingSystem::ZmqMonitor;
using Qelt::Senvara::MessagingSystem::ZmqMonitoredClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqMonitoredServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::LogCapture;
using Qelt::Testing::makeInterrupts;
using Qelt::Testing::PeerSocket;
using Qelt::Testing::runBounded;

// The text logged at WARN when the monitor reports the peer gone; the loss tests search the
// captured warnings for it.
constexpr char lostPeerWarning[] = "BaseZmqMonitoredSocket.poll: No message received: monitor received stopped event";

// A monitored client socket whose ZeroMQ socket retries a lost connection every millisecond, so that the
// flood of monitor events that a long-lost peer causes arrives within seconds.
class QuickRetryMonitoredSocket : public ZmqMonitoredClientSocket {
public:
    // Being the most derived class, it constructs the virtual bases BaseZmqSocket, ZmqClientSocket
    // and BaseZmqMonitoredSocket directly. Any initializers ZmqMonitoredClientSocket gives those
    // bases are skipped, so the interrupt sockets must go to BaseZmqSocket here.
    QuickRetryMonitoredSocket(std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                              const std::shared_ptr<NerimContext>& context)
        : BaseZmqSocket(zmq::socket_type::pair, std::move(interruptSockets), context),
          ZmqClientSocket(zmq::socket_type::pair, nullptr, nullptr),
          BaseZmqMonitoredSocket(context),
          ZmqMonitoredClientSocket(zmq::socket_type::pair, nullptr, context) {}

protected:
    bool connectSocket(const Uri& uri) override {
        // The interval is set before the base connect, so the connection it makes retries every
        // millisecond once the peer goes.
        getSocket()->set(zmq::sockopt::reconnect_ivl, 1);
        return ZmqMonitoredClientSocket::connectSocket(uri);
    }
};

// A plain TCP listener on a given loopback port that counts the connections it accepts.
class CountingListener {
public:
    // SOCK_CLOEXEC keeps the descriptor from passing into child processes.
    explicit CountingListener(std::uint16_t port) : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const int yes = 1;
        ::setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed bind or listen is recorded rather than thrown, so callers can retry in a loop
        // until the port is free.
        listening_ = ::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(descriptor_, 64) == 0;
    }
    CountingListener(const CountingListener&) = delete;
    CountingListener& operator=(const CountingListener&) = delete;
    ~CountingListener() { ::close(descriptor_); }

    bool isListening() const { return listening_; }

    // The connections accepted during the time.
    int acceptedWithin(std::chrono::milliseconds time) {
        int accepted = 0;
        const auto deadline = std::chrono::steady_clock::now() + time;
        for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
            pollfd item{descriptor_, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            // The extra millisecond keeps poll from getting a zero timeout when under a
            // millisecond is left, which would spin. Each accepted connection is closed at once,
            // since only the count matters.
            if (::poll(&item, 1, static_cast<int>(left.count()) + 1) == 1 && (item.revents & POLLIN) != 0) {
                const int connection = ::accept(descriptor_, nullptr, nullptr);
                if (connection >= 0) {
                    ++accepted;
                    ::close(connection);
                }
            }
        }
        return accepted;
    }

private:
    int descriptor_;
    bool listening_ = false;
};

class MonitoredSocketTest : public ::testing::Test {
protected:
    std::unique_ptr<ZmqMonitoredClientSocket> connectedClient(const std::string& uri) {
        // Builds a monitored TCP client through ZmqSocketBuilder, pointed at the given address.
        auto socket = ZmqSocketBuilder(context_).buildMonitoredClientSocket(TransportLayer::TCP, Uri(uri));
        return socket;
    }

    // Receives until the socket reports the loss; the receive that read the event returns null.
    static void receiveUntilLost(BaseZmqSocket& socket) {
        runBounded(
            [&socket] {
                while (socket.isConnected()) {
                    // Each receive that sees no frame before the loss returns null as well, so
                    // every pass expects null.
                    EXPECT_EQ(socket.recv(1000), nullptr);
                }
            },
            20s, "noticing the lost peer");
    }

    // context_ is declared before peer_, so the peer socket is made after the context and
    // destroyed before it.
    std::shared_ptr<NerimContext> context_ = Qelt::Testing::makeContext();
    PeerSocket peer_{Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair};
};

TEST_F(MonitoredSocketTest, OnlyPairSocketsCanBeMonitored) {
    try {
        ZmqMonitoredClientSocket socket(zmq::socket_type::req, makeInterrupts(context_), context_);
        ADD_FAILURE() << "constructed";
    } catch (const std::invalid_argument& error) {
        // ZMQ_REQ is 3, the number the message names.
        EXPECT_STREQ(error.what(), "BaseZmqMonitoredSocket error: Socket Type 3 is not monitorable");
    }
}

TEST_F(MonitoredSocketTest, ConnectsOnlyToTcp) {
    ZmqMonitoredClientSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    // The monitor exists before the connects, so only the address scheme can decide the outcome.
    socket.initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    for (const char* text : {"inproc://peer", "ipc://peer"}) {
        try {
            socket.connect(Uri(text));
            ADD_FAILURE() << "connected to " << text;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(),
                      "ZmqMonitoredClientSocket.connectSocket error: " + std::string(text) + " is not a monitorable address");
        }
        EXPECT_FALSE(socket.isConnected());
    }
    peer_.bindLoopback();
    // The same socket, refused twice, still connects once it is given a TCP peer.
    EXPECT_TRUE(socket.connect(Uri(peer_.connectUri())));
    EXPECT_TRUE(socket.isConnected());
}

TEST_F(MonitoredSocketTest, WithoutAMonitorTheSocketIsNeverConnected) {
    peer_.bindLoopback();
    ZmqMonitoredClientSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    // connect itself reports success, but with no monitor the socket never sees the connection,
    // and receiving on it is a TransportError.
    EXPECT_TRUE(socket.connect(Uri(peer_.connectUri())));
    EXPECT_FALSE(socket.isConnected());
    EXPECT_THROW(socket.recv(0), TransportError);
}

TEST_F(MonitoredSocketTest, MonitorIsSetUpOnceAtAnInprocLocation) {
    ZmqMonitoredClientSocket socket(zmq::socket_type::pair, makeInterrupts(context_), context_);
    try {
        socket.initMonitor(Uri("tcp://127.0.0.1:5"));
        ADD_FAILURE() << "monitor at a TCP location";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "ZmqMonitor.setupMonitor error monitor location must be inproc. "
                                   "Failed to setup monitor at location tcp://127.0.0.1:5");
    }
    // The first inproc monitor is accepted; a second one is a logic error, not a replacement.
    socket.initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    try {
        socket.initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
        ADD_FAILURE() << "second monitor";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "BaseZmqMonitoredSocket.initMonitor failed: monitor already initialized");
    }
}

TEST_F(MonitoredSocketTest, LostPeerStaysLostAfterItComesBack) {
    const std::uint16_t port = peer_.bindLoopback();
    std::shared_ptr<BaseZmqSocket> socket = connectedClient(peer_.connectUri());
    // The transport shares the socket, so its view of the connection follows the socket's.
    ZmqInboundTransport transport(socket);
    runBounded([this] { return peer_.trySend("hello", zmq::send_flags::none); }, 20s, "the first frame");
    const auto hello = runBounded([&socket] { return socket->recv(10000); }, 20s, "receiving the first frame");
    ASSERT_NE(hello, nullptr);
    EXPECT_EQ(hello->to_string(), "hello");

    // The capture begins only now, so the lines checked below are those of the loss and not of the
    // connect.
    LogCapture log;
    peer_.close();
    receiveUntilLost(*socket);
    const auto warnings = log.messagesAt(log4cplus::WARN_LOG_LEVEL);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), lostPeerWarning), warnings.end());
    try {
        // With a timeout of 0, the refusal has to come from the lost state and not from a wait
        // that ran out.
        transport.waitForNextMessage(0);
        ADD_FAILURE() << "receive on a lost socket";
    } catch (const NotConnectedError& error) {
        EXPECT_STREQ(error.what(), "ZMQ Socket not connected.");
    }
    EXPECT_EQ(log.errors().back(), "Zmq Socket not connected.");

    // The peer returns on the same port: the socket, lost for good, does not connect to it again.
    PeerSocket returned(Qelt::Testing::zmqContextOf(*context_), zmq::socket_type::pair);
    runBounded(
        [&returned, port] {
            for (;;) {
                try {
                    // Binding throws zmq::error_t while the port is still held, so it is retried
                    // every 20 ms.
                    returned.bindLoopback(port);
                    return;
                } catch (const zmq::error_t&) {
                    std::this_thread::sleep_for(20ms);
                }
            }
        },
        20s, "binding the returning peer");
    // ZeroMQ closes a socket in the background: a retry already due may still arrive at first.
    std::this_thread::sleep_for(200ms);
    bool reconnected = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 1s;
         !reconnected && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
        // Tried every 10 ms for a second; any send that goes through means the lost socket has
        // connected again.
        reconnected = returned.trySend("again");
    }
    EXPECT_FALSE(reconnected);
    EXPECT_FALSE(socket->isConnected());
    EXPECT_FALSE(transport.isConnected());
    EXPECT_THROW(transport.waitForNextMessage(0), NotConnectedError);
}

TEST_F(MonitoredSocketTest, RefusedConnectIsLostAtTheNextReceive) {
    // Nothing listens on an unused port, so the TCP connect is refused and the socket must report
    // the loss at a receive.
    std::shared_ptr<BaseZmqSocket> socket =
        connectedClient("tcp://localhost:" + std::to_string(Qelt::Testing::unusedLoopbackPort()));
    LogCapture log;
    receiveUntilLost(*socket);
    const auto warnings = log.messagesAt(log4cplus::WARN_LOG_LEVEL);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), lostPeerWarning), warnings.end());
}

// Long after its peer went, a socket's unread monitor events fill libzmq's monitor pipe and block the
// context's I/O thread; closing the socket must still return at once.
TEST_F(MonitoredSocketTest, LongLostPeerDoesNotHangTheClose) {
    zmq::context_t& zmqContext = Qelt::Testing::zmqContextOf(*context_);
    peer_.bindLoopback();
    // The one-millisecond retry makes the lost connection produce monitor events fast enough to
    // fill the pipe within the test's time.
    auto socket = std::make_unique<QuickRetryMonitoredSocket>(makeInterrupts(context_), context_);
    socket->initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    socket->connect(Uri(peer_.connectUri()));
    runBounded([this] { return peer_.trySend("hello", zmq::send_flags::none); }, 20s, "the first frame");
    ASSERT_NE(runBounded([&socket] { return socket->recv(10000); }, 20s, "receiving the first frame"), nullptr);

    // A second connection in the same context shows when its I/O thread stops delivering.
    PeerSocket probeServer(zmqContext, zmq::socket_type::pair);
    PeerSocket probeClient(zmqContext, zmq::socket_type::pair);
    // The probe uses TCP, so its traffic passes through the context's I/O thread, which inproc
    // would bypass.
    probeClient.socket().connect("tcp://127.0.0.1:" + std::to_string(probeServer.bindLoopback()));
    runBounded([&probeClient] { return probeClient.trySend("probe", zmq::send_flags::none); }, 20s, "the probe");
    ASSERT_TRUE(probeServer.receive(10s).has_value());

    peer_.close();
    bool stalled = false;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!stalled && std::chrono::steady_clock::now() < deadline) {
        // A refused probe send, or a probe frame not received within a second, counts as the I/O
        // thread having stopped.
        stalled = !probeClient.trySend("probe") || !probeServer.receive(1000ms).has_value();
    }
    EXPECT_TRUE(stalled) << "the unread monitor events never blocked the context";

    runBounded(
        [&] {
            // Order matters: the stuck socket first, then both probes, then the context, which
            // ZeroMQ cannot end while any of its sockets is open.
            socket.reset();
            probeClient.close();
            probeServer.close();
            context_.reset();
        },
        20s, "closing the long-lost socket and ending its context");
}

TEST_F(MonitoredSocketTest, ServerCountsAsConnectedOnceAPeerWasAccepted) {
    ZmqMonitoredServerSocket unbound(zmq::socket_type::pair, makeInterrupts(context_), context_);
    try {
        unbound.waitForConnectionToComplete(0);
        ADD_FAILURE() << "waited before bind";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "ZmqMonitoredServerSocket.waitForConnectionToComplete error cannot wait for "
                                   "connection to complete if socket has not been bound");
    }

    const std::string port = std::to_string(Qelt::Testing::unusedLoopbackPort());
    auto [connectUri, server] =
        ZmqSocketBuilder(context_).buildMonitoredServerSocket(TransportLayer::TCP, Uri("tcp://127.0.0.1:" + port));
    EXPECT_EQ(connectUri.toString(), "tcp://localhost:" + port);
    EXPECT_FALSE(server->isConnected());
    EXPECT_THROW(server->recv(0), TransportError);
    // Before any peer arrives the server is unconnected and cannot receive. A zero wait returns
    // false instead of throwing as the unbound server did.
    EXPECT_FALSE(server->waitForConnectionToComplete(0));

    peer_.socket().connect("tcp://127.0.0.1:" + port);
    EXPECT_TRUE(runBounded([&server] { return server->waitForConnectionToComplete(10000); }, 20s, "the accept"));
    // Once a peer has been accepted, a zero wait returns true at once.
    EXPECT_TRUE(server->waitForConnectionToComplete(0));
    EXPECT_TRUE(server->isConnected());
    ASSERT_TRUE(peer_.trySend("to server", zmq::send_flags::none));
    const auto frame = runBounded(
        [&server] {
            std::unique_ptr<zmq::message_t> received;
            while (!received) {
                // recv returns null when no frame arrives in time, so it is repeated until the
                // frame comes.
                received = server->recv(1000);
            }
            return received;
        },
        20s, "the frame to the server");
    EXPECT_EQ(frame->to_string(), "to server");
}

// The connected test runs on other threads while the socket closes; the monitor it reads must stay.
TEST_F(MonitoredSocketTest, ConnectedTestRacesWithClose) {
    peer_.bindLoopback();
    std::shared_ptr<BaseZmqSocket> socket = connectedClient(peer_.connectUri());
    std::atomic<bool> closed{false};
    // The watcher calls isConnected throughout the close and must read false once the close is
    // done.
    std::thread watcher([&] {
        while (!closed) {
            socket->isConnected();
        }
        EXPECT_FALSE(socket->isConnected());
    });
    // The short sleep lets the watcher start calling before the close begins.
    std::this_thread::sleep_for(10ms);
    socket->close();
    // The flag is set only after close returns, so the watcher's final check sees the closed
    // socket.
    closed = true;
    runBounded([&watcher] { watcher.join(); }, 10s, "the watcher");
}

// A socket that reported its lost peer stops working the network: ZeroMQ would otherwise reconnect,
// here every millisecond, until the socket is destroyed.
TEST_F(MonitoredSocketTest, SocketThatReportedTheLossStopsReconnecting) {
    const std::uint16_t port = peer_.bindLoopback();
    auto socket = std::make_unique<QuickRetryMonitoredSocket>(makeInterrupts(context_), context_);
    socket->initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    socket->connect(Uri(peer_.connectUri()));
    ASSERT_TRUE(runBounded([this] { return peer_.trySend("hello", zmq::send_flags::none); }, 20s, "the first frame"));
    ASSERT_NE(runBounded([&socket] { return socket->recv(10000); }, 20s, "receiving the first frame"), nullptr);

    peer_.close();
    runBounded(
        [&socket] {
            while (socket->isConnected()) {
                socket->recv(1000);
            }
        },
        20s, "noticing the lost peer");

    // The port is free again once the peer's listener is gone.
    std::unique_ptr<CountingListener> listener;
    runBounded(
        [&listener, port] {
            // The listener is recreated until its bind and listen succeed, because the peer's port
            // may still be held for a moment.
            for (listener = std::make_unique<CountingListener>(port); !listener->isListening();
                 listener = std::make_unique<CountingListener>(port)) {
                std::this_thread::sleep_for(10ms);
            }
        },
        20s, "listening on the lost peer's port");
    // ZeroMQ closes a socket in the background: a retry already due may still arrive at first.
    listener->acceptedWithin(200ms);
    // With a 1 ms retry interval, a reconnecting socket would hit the listener many times in a
    // second, so zero accepts shows it has stopped.
    EXPECT_EQ(listener->acceptedWithin(1s), 0);
    EXPECT_FALSE(socket->isConnected());

    runBounded(
        [&] {
            // The lost socket is destroyed before its context is ended, because ZeroMQ cannot end
            // a context while a socket of it is still open.
            socket.reset();
            context_.reset();
        },
        10s, "closing the lost socket and ending its context");
}

}  // namespace
