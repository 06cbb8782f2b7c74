#pragma once

#include <atomic>

#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/Uri.h"

namespace Qelt::Senvara::MessagingSystem {

// A socket that connects to one endpoint, once, and then lingers at most 1 ms at close.
class ZmqClientSocket : public virtual BaseZmqSocket {
public:
    ZmqClientSocket(zmq::socket_type type, std::unique_ptr<ZmqInterruptSockets> interruptSockets,
                    std::shared_ptr<Abi::BaseNerimContext> context);
    ~ZmqClientSocket() override = default;

    // std::logic_error on a second connect; TransportError when ZeroMQ refuses.
    bool connect(const Uri& uri);

protected:
    virtual bool connectSocket(const Uri& uri);
    bool isSocketConnected() override { return connected_; }

    std::atomic<bool> connected_{false};
};

}  // namespace Qelt::Senvara::MessagingSystem
