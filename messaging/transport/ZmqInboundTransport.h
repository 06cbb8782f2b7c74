#pragma once

#include <memory>

#include "messaging/transport/BaseZmqSocket.h"
#include "messaging/transport/IInboundTransport.h"

namespace Qelt::Senvara::MessagingSystem {

// Receives raw frames from a (possibly shared) socket; a socket that is not connected is reported as
// NotConnectedError.
class ZmqInboundTransport : public Abi::IInboundTransport {
public:
    // std::invalid_argument when the socket is null.
    explicit ZmqInboundTransport(std::shared_ptr<BaseZmqSocket> socket);

    // The next frame, or null after the time-out, a wake-up or an empty frame. NotConnectedError when
    // the socket is not connected; SerializationError for a malformed frame; TransportError from ZeroMQ.
    std::unique_ptr<const IIndexedRawMessage> waitForNextMessage(int timeout) override;
    void interruptRecv() override;
    bool isConnected() override;

private:
    std::shared_ptr<BaseZmqSocket> socket_;
};

}  // namespace Qelt::Senvara::MessagingSystem
