#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include <zmq.hpp>

#include "messaging/transport/NerimContext.h"
#include "messaging/transport/ZmqInterruptSockets.h"

namespace Qelt::Senvara::MessagingSystem {

// One ZeroMQ socket of the transport with its interrupt pair and its lock. Sends single frames without
// blocking (after an optional bounded wait for writability), receives with a time-out that another
// thread can end through interruptRecv, and closes once. Every ZeroMQ failure becomes TransportError.
class BaseZmqSocket {
public:
    virtual ~BaseZmqSocket();
    BaseZmqSocket(const BaseZmqSocket&) = delete;
    BaseZmqSocket& operator=(const BaseZmqSocket&) = delete;

    // Not closed, and connected in the subclass's sense.
    bool isConnected();
    // True when the whole frame went to ZeroMQ. Time-out 0 sends at once; any other value (-1: without
    // limit) first waits that long for the socket to become writable. A frame that cannot go is dropped.
    bool send(const zmq::const_buffer& bytes, int timeout);
    bool send(zmq::message_t& message, int timeout);
    // The next frame of at least one byte, or null after the time-out (-1: none, 0: no wait), a
    // wake-up, or an empty frame. A frame already queued while no wake-up is pending is taken without
    // polling; otherwise one poll watches the socket and its wake-ups together, and a wake-up found
    // beside a frame is consumed in the same call.
    std::unique_ptr<zmq::message_t> recv(int timeout);
    // Wakes a receive waiting in another thread; only warns when the socket is not connected.
    void interruptRecv();
    // Closes once: wakes a waiting receive, then closes the ZeroMQ socket. Never throws.
    void close();

protected:
    BaseZmqSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                  std::shared_ptr<Abi::BaseNerimContext> context);

    virtual bool sendMsg(const zmq::const_buffer& bytes);
    virtual bool pollThenSendMsg(const zmq::const_buffer& bytes, int timeout);
    virtual std::unique_ptr<zmq::message_t> recvMsg(int timeout);
    virtual bool isSocketConnected() = 0;
    virtual void closeSocket();

    // One non-blocking receive from the data socket: nothing when no frame was queued, else the frame,
    // or null when it was empty.
    std::optional<std::unique_ptr<zmq::message_t>> receiveFrame();
    // The frame the data socket holds already, when no wake-up is pending: the receive then ends with
    // it (null for an empty frame). Nothing when the caller must poll. libzmq serves a queued frame
    // without a system call, where every poll or events query costs at least two.
    std::optional<std::unique_ptr<zmq::message_t>> takeQueuedFrame();

    std::mutex& getLock() { return lock_; }
    const std::shared_ptr<zmq::socket_t>& getSocket() const { return socket_; }
    ZmqInterruptSockets& getInterruptSockets() { return *interruptSockets_; }
    zmq::socket_type getSocketType() const { return socketType_; }

private:
    // Declared first, so released last: terminating the context waits for every socket made on it, also
    // when a constructor throws or the close failed.
    std::shared_ptr<Abi::BaseNerimContext> context_;
    std::mutex lock_;  // guards every use of socket_: a whole send, receive, connect, bind or close
    std::shared_ptr<zmq::socket_t> socket_;
    std::unique_ptr<ZmqInterruptSockets> interruptSockets_;
    zmq::socket_type socketType_;
    std::atomic<bool> closed_{false};
    bool sendErrorLogged_ = false;  // touched only under lock_
};

}  // namespace Qelt::Senvara::MessagingSystem
