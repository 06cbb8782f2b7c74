#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <zmq.hpp>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/ZmqInterruptSockets.h"
#include "messaging/transport/ZmqSocketBuilder.h"

// Shared pieces of the transport and channel tests: contexts, interrupt pairs, raw ZeroMQ peers on
// kernel-chosen loopback ports, and a bound on every wait.
namespace Qelt::Testing {

using namespace std::chrono_literals;

inline std::shared_ptr<Senvara::Abi::NerimContext> makeContext() {
    return std::make_shared<Senvara::Abi::NerimContext>();
}

inline std::unique_ptr<Senvara::MessagingSystem::ZmqInterruptSockets> makeInterrupts(
    const std::shared_ptr<Senvara::Abi::NerimContext>& context) {
    return std::make_unique<Senvara::MessagingSystem::ZmqInterruptSockets>(
        Senvara::MessagingSystem::ZmqSocketBuilder::createUniqueInprocUri(), context);
}

inline zmq::context_t& zmqContextOf(Senvara::Abi::BaseNerimContext& context) {
    return *static_cast<zmq::context_t*>(context.getTransportContext());
}

// Runs the work on its own thread and waits at most the bound for it. A work that does not finish is a
// failure, and the process ends at once: it cannot be joined, and a hung ZeroMQ context would also hang
// the test program's exit.
template <typename Work>
auto runBounded(Work work, std::chrono::milliseconds bound, const char* what) {
    auto task = std::packaged_task<decltype(work())()>(std::move(work));
    auto result = task.get_future();
    std::thread runner(std::move(task));
    if (result.wait_for(bound) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not finish within " << bound.count() << " ms";
        std::fprintf(stderr, "%s did not finish within %lld ms\n", what, static_cast<long long>(bound.count()));
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    }
    runner.join();
    return result.get();
}

// A raw ZeroMQ socket standing for the peer, bound to a port the kernel picks on 127.0.0.1 (or connected).
class PeerSocket {
public:
    PeerSocket(zmq::context_t& context, zmq::socket_type type) : socket_(context, type) {
        socket_.set(zmq::sockopt::linger, 0);
    }

    // Binds to the loopback address on a kernel-chosen port, or on the given one.
    std::uint16_t bindLoopback(std::uint16_t port = 0) {
        socket_.bind(port == 0 ? std::string("tcp://127.0.0.1:*") : "tcp://127.0.0.1:" + std::to_string(port));
        const std::string endpoint = socket_.get(zmq::sockopt::last_endpoint);
        port_ = static_cast<std::uint16_t>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1)));
        return port_;
    }
    std::uint16_t port() const { return port_; }
    std::string connectUri() const { return "tcp://localhost:" + std::to_string(port_); }

    bool trySend(const std::string& bytes, zmq::send_flags flags = zmq::send_flags::dontwait) {
        return socket_.send(zmq::buffer(bytes), flags).has_value();
    }
    bool trySend(const void* data, std::size_t size) {
        return socket_.send(zmq::const_buffer(data, size), zmq::send_flags::dontwait).has_value();
    }
    // The next frame within the bound, or nothing.
    std::optional<zmq::message_t> receive(std::chrono::milliseconds bound = 5000ms) {
        zmq::pollitem_t item{socket_.handle(), 0, ZMQ_POLLIN, 0};
        zmq::poll(&item, 1, bound);
        zmq::message_t message;
        if ((item.revents & ZMQ_POLLIN) == 0 || !socket_.recv(message, zmq::recv_flags::dontwait)) {
            return std::nullopt;
        }
        return message;
    }
    void close() { socket_.close(); }
    zmq::socket_t& socket() { return socket_; }

private:
    zmq::socket_t socket_;
    std::uint16_t port_ = 0;
};

// A loopback port on which nothing listens right now (the kernel's pick, released again).
std::uint16_t unusedLoopbackPort();

// A port the kernel picked whose next port is free too, for range tests; the first stays taken by the
// returned peer, bound on all interfaces as the port finder binds.
std::pair<std::unique_ptr<PeerSocket>, std::uint16_t> takenPortFollowedByFreeOne(zmq::context_t& context);

}  // namespace Qelt::Testing
