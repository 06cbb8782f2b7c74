#pragma once

#include <memory>

#include "abi/serialization/SerializedMessage.h"
#include "messaging/transport/IInboundTransport.h"

namespace Qelt::Senvara::Abi {

// Decodes a received frame's header into a framed message. The frame is consumed: on success the
// message owns it, on failure it goes with the exception (SerializationError, not logged).
std::unique_ptr<SerializedMessage> makeSerializedMessage(
    std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame);

// Owns a channel's inbound transport and yields its frames with their headers decoded.
class InboundMessageFacade {
public:
    // Throws std::invalid_argument when the transport is null.
    explicit InboundMessageFacade(std::unique_ptr<IInboundTransport> transport);
    virtual ~InboundMessageFacade() = default;

    // The next frame within the time-out (0 when none is given), or null when the transport yields
    // none. A frame that cannot be read is logged and becomes ProtocolError; the transport's other
    // errors (NotConnectedError among them) pass unchanged.
    std::unique_ptr<const IMessage> waitForNextMessage(int timeout);
    std::unique_ptr<const IMessage> waitForNextMessage() { return waitForNextMessage(0); }
    // The same, shared: the message and its reference count made in one allocation, for a channel,
    // which shares every frame it receives.
    std::shared_ptr<const IMessage> waitForNextSharedMessage(int timeout);
    void interruptRecv();
    bool isConnected() const;

    // Replaces the transport (null is accepted); not to be called while another call runs.
    void setTransport(std::unique_ptr<IInboundTransport> transport);
    IInboundTransport* getTransport() const { return transport_.get(); }

private:
    IInboundTransport& requireTransport() const;
    // The next frame, decoded by decode; a frame that cannot be read becomes ProtocolError.
    template <typename Decode>
    auto receive(int timeout, Decode decode) -> decltype(decode(nullptr));

    std::unique_ptr<IInboundTransport> transport_;
};

}  // namespace Qelt::Senvara::Abi
