#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include <zmq.hpp>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/Uri.h"

namespace Qelt::Senvara::MessagingSystem {

// An inproc pair that wakes a receive blocked in a poll: any thread sends a one-byte message, the
// receiving thread polls the other end beside its data socket. Wake-ups are counted: each ends one receive.
// The pair also counts in process the wake-ups sent and not yet consumed, so that a receive can tell
// without a system call whether it must look at the pair at all.
class ZmqInterruptSockets {
public:
    // Binds and connects the pair at the uri. std::invalid_argument when the uri is not inproc,
    // TransportError when ZeroMQ refuses.
    ZmqInterruptSockets(const Uri& uri, std::shared_ptr<Abi::BaseNerimContext> context);
    virtual ~ZmqInterruptSockets() = default;
    ZmqInterruptSockets(const ZmqInterruptSockets&) = delete;
    ZmqInterruptSockets& operator=(const ZmqInterruptSockets&) = delete;

    // Sends one wake-up without waiting; TransportError when ZeroMQ cannot take it at once (2,000
    // wake-ups already pending) or fails.
    void sendInterruptMsg();
    // Consumes at most one pending message; called by the receiving thread when the pair is readable.
    void recvInterruptMsg();
    // True from the start of a wake-up's send until a receive consumed it; no system call, no lock.
    bool hasPendingWakeUp() const { return pendingWakeUps_.load() > 0; }
    // The receiving end, for the receiving thread's poll.
    zmq::socket_t& getRecvSocket() { return *recvSocket_; }

    static zmq::message_t createInterruptMsg();

private:
    void init(const Uri& uri);

    std::shared_ptr<Abi::BaseNerimContext> context_;
    std::unique_ptr<zmq::socket_t> sendSocket_;
    std::unique_ptr<zmq::socket_t> recvSocket_;
    std::mutex sendLock_;  // guards sendSocket_: any thread may wake the receiver
    std::mutex recvLock_;  // guards receives from recvSocket_; taken inside the owning socket's lock
    // Counted up before a send (and down again when it fails), down when a receive takes a message.
    std::atomic<int> pendingWakeUps_{0};
};

}  // namespace Qelt::Senvara::MessagingSystem
