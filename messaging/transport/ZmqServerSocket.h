#pragma once

#include <atomic>

#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/Uri.h"

namespace Qelt::Senvara::MessagingSystem {

// A socket bound to one endpoint, once. After a refused bind it may be bound elsewhere.
class ZmqServerSocket : public virtual BaseZmqSocket {
public:
    ZmqServerSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                    std::shared_ptr<Abi::BaseNerimContext> context);
    ~ZmqServerSocket() override = default;

    // std::logic_error on a second bind; TransportError when ZeroMQ refuses (an address in use).
    bool bind(const Uri& uri);

protected:
    virtual bool bindSocket(const Uri& uri);
    bool isSocketConnected() override { return bound_; }

    std::atomic<bool> bound_{false};
};

}  // namespace Qelt::Senvara::MessagingSystem
