#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "messaging/transport/ZmqClientSocket.h"
#include "messaging/transport/ZmqMonitor.h"
#include "messaging/transport/ZmqMonitoredClientSocket.h"
#include "messaging/transport/ZmqMonitoredServerSocket.h"
#include "messaging/transport/ZmqServerSocket.h"
#include "messaging/transport/ZmqSocketBuilder.h"
#include "messaging/transport/ZmqUtils.h"
#include "tests/common/LogCapture.h"
#include "tests/messaging/transport/TransportTestSupport.h"

// The ZeroMQ context ends only after every socket made on it is closed: sockets, monitors and interrupt
// pairs keep it alive, and closing runs every step even after one failed. A hang is a failure: each case
// runs within a bound.
namespace {

using namespace std::chrono_literals;
using Qelt::Senvara::Abi::BaseNerimContext;
using Qelt::Senvara::Abi::NerimContext;
using Qelt::Senvara::MessagingSystem::BaseZmqMonitoredSocket;
using Qelt::Senvara::MessagingSystem::BaseZmqSocket;
using Qelt::Senvara::MessagingSystem::Uri;
using Qelt::Senvara::MessagingSystem::ZmqClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqMonitor;
using Qelt::Senvara::MessagingSystem::ZmqMonitoredClientSocket;
using Qelt::Senvara::MessagingSystem::ZmqMonitoredServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqServerSocket;
using Qelt::Senvara::MessagingSystem::ZmqSocketBuilder;
using Qelt::Testing::LogCapture;
using Qelt::Testing::makeInterrupts;
using Qelt::Testing::runBounded;
namespace ZmqUtils = Qelt::Senvara::MessagingSystem::ZmqUtils;

// A context that only the object under test will hold.
std::shared_ptr<NerimContext> freshContext() {
    return std::make_shared<NerimContext>();
}

// A client socket whose closing step fails before it closes anything.
class FailingCloseSocket : public ZmqClientSocket {
public:
    explicit FailingCloseSocket(const std::shared_ptr<NerimContext>& context)
        : BaseZmqSocket(zmq::socket_type::pair, makeInterrupts(context), context),
          ZmqClientSocket(zmq::socket_type::pair, nullptr, nullptr) {}

protected:
    void closeSocket() override { throw std::runtime_error("closing failed"); }
};

// Builds (and destroys) something that holds the last share of a fresh context.
struct LifetimeCase {
    std::string name;
    std::function<void()> buildAndDestroy;
};

void PrintTo(const LifetimeCase& lifetimeCase, std::ostream* os) {
    *os << lifetimeCase.name;
}

template <typename Socket>
void expectRefusedConstruction(zmq::socket_type type, bool withInterrupts) {
    auto context = freshContext();
    auto interrupts = withInterrupts ? makeInterrupts(context) : nullptr;
    EXPECT_THROW(Socket(type, std::move(interrupts), std::move(context)), std::invalid_argument);
}

const LifetimeCase lifetimeCases[] = {
    {"ClientWithoutInterrupts",
     [] { expectRefusedConstruction<ZmqClientSocket>(zmq::socket_type::pair, false); }},
    {"ServerWithoutInterrupts",
     [] { expectRefusedConstruction<ZmqServerSocket>(zmq::socket_type::pair, false); }},
    {"MonitoredClientWithoutInterrupts",
     [] { expectRefusedConstruction<ZmqMonitoredClientSocket>(zmq::socket_type::pair, false); }},
    {"MonitoredClientOfTypeReq",
     [] { expectRefusedConstruction<ZmqMonitoredClientSocket>(zmq::socket_type::req, true); }},
    {"MonitoredServerOfTypeReq",
     [] { expectRefusedConstruction<ZmqMonitoredServerSocket>(zmq::socket_type::req, true); }},
    {"SocketWhoseCloseFailed",
     [] {
         auto socket = std::make_unique<FailingCloseSocket>(freshContext());
         socket->connect(ZmqSocketBuilder::createUniqueInprocUri());
         // Closed here, while the failing step is still the socket's own.
         socket->close();
         socket.reset();
     }},
    {"MonitorAlone", [] { ZmqMonitor monitor(freshContext()); }},
    {"ConnectedMonitoredClient",
     [] {
         auto socket = ZmqSocketBuilder(freshContext())
                           .buildMonitoredClientSocket(
                               Qelt::Senvara::Abi::TransportLayer::TCP,
                               Uri("tcp://127.0.0.1:" + std::to_string(Qelt::Testing::unusedLoopbackPort())));
         socket.reset();
     }},
};

class ContextLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {};

TEST_P(ContextLifetimeTest, ContextEndsAfterItsLastSocket) {
    runBounded(GetParam().buildAndDestroy, 10s, GetParam().name.c_str());
}

INSTANTIATE_TEST_SUITE_P(Holders, ContextLifetimeTest, ::testing::ValuesIn(lifetimeCases),
                         [](const ::testing::TestParamInfo<LifetimeCase>& info) { return info.param.name; });

// A monitored client socket that shows its ZeroMQ socket.
class InspectableMonitoredClient : public ZmqMonitoredClientSocket {
public:
    explicit InspectableMonitoredClient(const std::shared_ptr<NerimContext>& context)
        : BaseZmqSocket(zmq::socket_type::pair, makeInterrupts(context), context),
          ZmqClientSocket(zmq::socket_type::pair, nullptr, nullptr),
          BaseZmqMonitoredSocket(context),
          ZmqMonitoredClientSocket(zmq::socket_type::pair, nullptr, context) {}
    using BaseZmqSocket::getSocket;
};

std::string terminatedText() {
    return ZmqUtils::formatZmqError(zmq::error_t(ETERM));
}

// Once the context shuts down, every receive of the monitor fails; closing must still close the data
// socket and report the first failure.
TEST(MonitoredCloseTest, FailedMonitorDrainStillClosesTheSocket) {
    auto context = Qelt::Testing::makeContext();
    Qelt::Testing::PeerSocket peer(Qelt::Testing::zmqContextOf(*context), zmq::socket_type::pair);
    peer.bindLoopback();
    auto socket = std::make_unique<InspectableMonitoredClient>(context);
    socket->initMonitor(ZmqSocketBuilder::createUniqueInprocUri());
    socket->connect(Uri(peer.connectUri()));
    zmq_ctx_shutdown(Qelt::Testing::zmqContextOf(*context).handle());

    LogCapture log;
    runBounded([&socket] { socket->close(); }, 10s, "closing after the shutdown");
    EXPECT_EQ(socket->getSocket()->handle(), nullptr);
    EXPECT_FALSE(socket->isConnected());
    const auto errors = log.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "BaseZmqSocket.close error: " + terminatedText());
    runBounded(
        [&] {
            peer.close();
            socket.reset();
            context.reset();
        },
        10s, "ending the context");
}

// The monitor alone: a failed drain still detaches libzmq's monitor and closes the monitor socket, so the
// context ends while the monitor object still exists.
TEST(MonitoredCloseTest, FailedDrainStillClosesTheMonitorSocket) {
    zmq::context_t zmqContext;
    auto context = std::make_shared<BaseNerimContext>(&zmqContext, nullptr);
    auto watched = std::make_shared<zmq::socket_t>(zmqContext, zmq::socket_type::pair);
    ZmqMonitor monitor(context);
    monitor.setupMonitor(watched, ZmqSocketBuilder::createUniqueInprocUri(),
                         BaseZmqMonitoredSocket::disconnectEvents);
    zmq_ctx_shutdown(zmqContext.handle());
    try {
        monitor.close();
        ADD_FAILURE() << "the failed drain was not reported";
    } catch (const zmq::error_t& error) {
        EXPECT_EQ(error.num(), ETERM);
    }
    EXPECT_FALSE(monitor.isMonitorConnected());
    watched->close();
    runBounded([&zmqContext] { zmqContext.close(); }, 10s, "ending the context while the monitor exists");
}

}  // namespace
