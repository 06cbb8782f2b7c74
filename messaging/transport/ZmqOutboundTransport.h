#pragma once

#include <memory>

#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/IOutboundTransport.h"

namespace Qelt::Senvara::MessagingSystem {

// Sends the frame of a framed message through a (possibly shared) socket, with its type's send
// time-out. A frame the peer does not take in time is dropped, and the caller is told so.
class ZmqOutboundTransport : public Abi::IOutboundTransport {
public:
    // std::invalid_argument when the socket is null.
    explicit ZmqOutboundTransport(std::shared_ptr<BaseZmqSocket> socket);

    // Sends on the caller's thread when connected; otherwise logs and drops. True when the whole frame
    // was handed to ZeroMQ. TransportError when the socket closed meanwhile or ZeroMQ fails.
    bool enqueueMessage(const Abi::IMessage& message) override;
    bool isConnected() override;
    // Closes the socket: it stops reconnecting and queues nothing more.
    void close() override;

private:
    bool sendMessage(const Abi::IMessage& message);

    std::shared_ptr<BaseZmqSocket> socket_;
};

}  // namespace Qelt::Senvara::MessagingSystem
