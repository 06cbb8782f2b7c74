#pragma once

#include <memory>

#include "messaging/transport/IOutboundTransport.h"

namespace Qelt::Senvara::Abi {

// Owns a channel's outbound transport and hands framed messages to it.
class OutboundMessageFacade {
public:
    // A null transport is accepted; such a facade reports itself not connected and refuses to send.
    explicit OutboundMessageFacade(std::unique_ptr<IOutboundTransport> transport);
    virtual ~OutboundMessageFacade() = default;

    // The transport decides whether and how the frame goes out; true when it handed the whole frame on,
    // false when it dropped it. Its exceptions pass unchanged.
    bool send(const IMessage& message);
    bool isConnected() const;
    // Closes the transport, when there is one, for good.
    void close();

    // Replaces the transport (null is accepted); not to be called while another call runs.
    void setTransport(std::unique_ptr<IOutboundTransport> transport);
    IOutboundTransport* getTransport() const { return transport_.get(); }

private:
    std::unique_ptr<IOutboundTransport> transport_;
};

}  // namespace Qelt::Senvara::Abi
