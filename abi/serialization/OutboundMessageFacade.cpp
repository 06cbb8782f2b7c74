#include "abi/serialization/OutboundMessageFacade.h"

#include <stdexcept>
#include <utility>

namespace Qelt::Senvara::Abi {

OutboundMessageFacade::OutboundMessageFacade(std::unique_ptr<IOutboundTransport> transport)
    : transport(std::move(transport)) {}

void OutboundMessageFacade::send(const IMessage& message) {
    if (!transport) {
        throw std::logic_error("OutboundMessageFacade has no transport");
    }
    transport->enqueueMessage(message);
}

bool OutboundMessageFacade::isConnected() const {
    return transport && transport->isConnected();
}

void OutboundMessageFacade::setTransport(std::unique_ptr<IOutboundTransport> replacement) {
    transport = std::move(replacement);
}

}  // namespace Qelt::Senvara::Abi
