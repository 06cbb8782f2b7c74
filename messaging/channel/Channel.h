#pragma once

#include <memory>
#include <string>

#include "abi/messages/IMessage.h"
#include "abi/serialization/IInboundMessageFactory.h"
#include "abi/serialization/IOutboundMessageFactory.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "abi/serialization/OutboundMessageFacade.h"
#include "support/errors/Errors.h"
#include "support/utils/ConnectionIdentifier.h"

namespace Qelt::Senvara::MessagingSystem {

// One two-way message path to one peer: the facades over its transports, the factories that frame and
// decode its messages, and the identity it stamps on every frame it sends.
class Channel {
public:
    // std::invalid_argument (logged) for the first null part, checked in the order of the arguments.
    Channel(Abi::ConnectionIdentifier identifier, std::unique_ptr<Abi::InboundMessageFacade> inboundFacade,
            std::unique_ptr<Abi::OutboundMessageFacade> outboundFacade,
            std::unique_ptr<Abi::IInboundMessageFactory> inboundFactory,
            std::unique_ptr<Abi::IOutboundMessageFactory> outboundFactory);
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Frames the message with this channel as sender and hands it to the outbound transport. True when
    // the whole frame was handed to ZeroMQ; false when the transport dropped it (not connected, peer too
    // slow), which is neither queued nor retried. SerializationError "Cannot send an null message" for an
    // empty pointer; the factory's and transport's exceptions pass unchanged.
    template <typename T>
    bool send(std::shared_ptr<T> message) {
        if (!message) {
            throw Abi::SerializationError("Cannot send an null message");
        }
        const std::unique_ptr<const Abi::IMessage> framed =
            outboundFactory_->serializeMessage(*message, identifier_.toString(), std::string());
        return outboundFacade_->send(*framed);
    }

    // The typed object of a received frame; empty for an empty frame. The factory's exceptions (a frame
    // of another type, a body that does not parse) pass unchanged.
    template <typename T>
    std::shared_ptr<T> convert(std::shared_ptr<const Abi::IMessage> frame) {
        if (!frame) {
            return {};
        }
        return std::shared_ptr<T>(inboundFactory_->convert<T>(*frame));
    }

    // The next frame within the time-out (-1: without limit, 0: no wait), empty when none arrived or the
    // wait was interrupted. NotConnectedError when the inbound socket lost its peer (the outbound socket is
    // then closed: nothing more is sent); ProtocolError for an unreadable frame.
    std::shared_ptr<const Abi::IMessage> receive(int timeout);
    std::shared_ptr<const Abi::IMessage> receive();
    // Wakes a receive blocked in another thread.
    void interruptRecv();
    bool isConnected();
    Abi::ConnectionIdentifier getConnectionIdentifier() const { return identifier_; }

private:
    std::unique_ptr<Abi::InboundMessageFacade> inboundFacade_;
    std::unique_ptr<Abi::OutboundMessageFacade> outboundFacade_;
    std::unique_ptr<Abi::IInboundMessageFactory> inboundFactory_;
    std::unique_ptr<Abi::IOutboundMessageFactory> outboundFactory_;
    Abi::ConnectionIdentifier identifier_;
};

}  // namespace Qelt::Senvara::MessagingSystem
