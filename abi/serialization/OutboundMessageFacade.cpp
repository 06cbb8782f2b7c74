/*
 * Hands framed messages to an optional outbound transport that can be replaced. With no transport,
 * send throws std::logic_error while close does nothing.
 */
#include "abi/serialization/OutboundMessageFacade.h"

#include <stdexcept>
#include <utility>

namespace Qelt::Senvara::Abi {

OutboundMessageFacade::OutboundMessageFacade(std::unique_ptr<IOutboundTransport> transport)
    : transport_(std::move(transport)) {}

bool OutboundMessageFacade::send(const IMessage& message) {
    if (!transport_) {
        throw std::logic_error("OutboundMessageFacade has no transport");
    }
    return transport_->enqueueMessage(message);
}

bool OutboundMessageFacade::isConnected() const {
    return transport_ && transport_->isConnected();
}

void OutboundMessageFacade::close() {
    // With a null transport close returns quietly, whereas send refuses with an exception.
    if (transport_) {
        transport_->close();
    }
}

void OutboundMessageFacade::setTransport(std::unique_ptr<IOutboundTransport> replacement) {
    transport_ = std::move(replacement);
}

}  // namespace Qelt::Senvara::Abi
