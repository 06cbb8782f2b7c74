/*
 * Implements the non-template part of a two-way channel. Construction checks each of the four
 * parts, and receive, interruption and connection state are passed to the inbound facade. A
 * NotConnectedError from a receive also closes the outbound facade before it propagates, so
 * nothing more is sent once the peer is lost.
 */
#include "messaging/channel/Channel.h"

#include <stdexcept>
#include <utility>

#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem {

namespace {

template <typename Part>
void requirePart(const Part& part, const char* text) {
    if (!part) {
        SENVARA_LOG_ERROR(abiLogModule, text);
        throw std::invalid_argument(text);
    }
}

}  // namespace

Channel::Channel(Abi::ConnectionIdentifier identifier, std::unique_ptr<Abi::InboundMessageFacade> inboundFacade,
                 std::unique_ptr<Abi::OutboundMessageFacade> outboundFacade,
                 std::unique_ptr<Abi::IInboundMessageFactory> inboundFactory,
                 std::unique_ptr<Abi::IOutboundMessageFactory> outboundFactory)
    : inboundFacade_(std::move(inboundFacade)),
      outboundFacade_(std::move(outboundFacade)),
      inboundFactory_(std::move(inboundFactory)),
      outboundFactory_(std::move(outboundFactory)),
      identifier_(std::move(identifier)) {
    requirePart(inboundFacade_, "Invalid argument inbound message facade cannot be null");
    requirePart(outboundFacade_, "Invalid argument outbound message facade cannot be null");
    requirePart(inboundFactory_, "Invalid argument inbound message factory cannot be null");
    requirePart(outboundFactory_, "Invalid argument outbound message factory cannot be null");
}

std::shared_ptr<const Abi::IMessage> Channel::receive(int timeout) {
    try {
        return inboundFacade_->waitForNextSharedMessage(timeout);
    } catch (const Abi::NotConnectedError&) {
        // The peer is gone for good and a channel is never reconnected: the outbound socket must not
        // go on reconnecting and queuing frames for whoever binds the runtime's port next.
        outboundFacade_->close();
        throw;
    }
}

std::shared_ptr<const Abi::IMessage> Channel::receive() {
    // A time-out of 0 makes the no-argument form poll instead of block.
    return receive(0);
}

void Channel::interruptRecv() {
    inboundFacade_->interruptRecv();
}

bool Channel::isConnected() {
    // Both directions must report connected; either side alone being down makes the whole channel
    // count as disconnected.
    return inboundFacade_->isConnected() && outboundFacade_->isConnected();
}

}  // namespace Qelt::Senvara::MessagingSystem
