/*
 * Receives frames from an owned inbound transport and pairs each frame with its decoded header
 * (PackageDeclaration) as a SerializedMessage, either uniquely owned or shared. decodeWith holds
 * the header decoding shared by both paths. receive waits on the transport and turns a
 * SerializationError from decoding into a logged ProtocolError. Every receiving or interrupting
 * call needs a transport: requireTransport throws std::logic_error when setTransport has left it
 * null.
 */
#include "abi/serialization/InboundMessageFacade.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "abi/serialization/HeaderConversion.h"
#include "abi/serialization/ProtoParsing.h"
#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::Abi {

namespace {

// Decodes the frame's header and hands record and frame to make, which builds the framed message.
template <typename Make>
auto decodeWith(std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame, Make make) {
    if (!frame) {
        throw SerializationError("Cannot parse a null message");
    }
    PackageDeclaration declaration;
    // The direct header reader runs first. Only when it returns false is the header parsed as a
    // full protocol-buffer message and converted, which throws SerializationError on bytes that do
    // not parse.
    if (!readPackageDeclaration(frame->getHeader(), declaration)) {
        // The parsed header lives in this scratch and disappears when the block ends, so
        // declaration must be filled before then.
        ProtoScratch scratch;
        fromProtoOwnFields(std::move(parseProto<proto_PackageDeclaration>(frame->getHeader(), scratch)),
                           declaration);
    }
    // The frame is handed on only now: the header bytes were read through it above, so it had to
    // stay owned here until then.
    return make(std::move(declaration), std::move(frame));
}

}  // namespace

std::unique_ptr<SerializedMessage> makeSerializedMessage(
    std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame) {
    return decodeWith(std::move(frame), [](auto declaration, auto raw) {
        return std::make_unique<SerializedMessage>(std::move(declaration), std::move(raw));
    });
}

InboundMessageFacade::InboundMessageFacade(std::unique_ptr<IInboundTransport> transport)
    : transport_(std::move(transport)) {
    if (!transport_) {
        throw std::invalid_argument("InboundMessageFacade constructor was passed at least one null pointer.");
    }
}

template <typename Decode>
auto InboundMessageFacade::receive(int timeout, Decode decode) -> decltype(decode(nullptr)) {
    IInboundTransport& source = requireTransport();
    try {
        auto frame = source.waitForNextMessage(timeout);
        // A null frame from the transport means nothing arrived within the time-out; it is passed
        // back as null, not treated as an error.
        if (!frame) {
            return nullptr;
        }
        return decode(std::move(frame));
    } catch (const SerializationError& error) {
        SENVARA_LOG_ERROR(abiLogModule, "Could not read package declaration");
        throw ProtocolError(
            std::string(
                "Expected a package declaration, but it was either malformed or the wrong message type was "
                "sent. Error=") +
            error.what());
    }
}

std::unique_ptr<const IMessage> InboundMessageFacade::waitForNextMessage(int timeout) {
    return receive(
        timeout,
        [](std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame)
            -> std::unique_ptr<const IMessage> { return makeSerializedMessage(std::move(frame)); });
}

std::shared_ptr<const IMessage> InboundMessageFacade::waitForNextSharedMessage(int timeout) {
    return receive(timeout,
                   [](std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame)
                       -> std::shared_ptr<const IMessage> {
                       // make_shared puts the message and its reference count in one allocation.
                       return decodeWith(std::move(frame), [](auto declaration, auto raw) {
                           return std::make_shared<const SerializedMessage>(std::move(declaration),
                                                                            std::move(raw));
                       });
                   });
}

void InboundMessageFacade::interruptRecv() {
    requireTransport().interruptRecv();
}

bool InboundMessageFacade::isConnected() const {
    // Checks for null first, so a facade whose transport was cleared reports not connected instead
    // of throwing.
    return transport_ && transport_->isConnected();
}

void InboundMessageFacade::setTransport(std::unique_ptr<IInboundTransport> replacement) {
    transport_ = std::move(replacement);
}

IInboundTransport& InboundMessageFacade::requireTransport() const {
    if (!transport_) {
        throw std::logic_error("InboundMessageFacade has no transport");
    }
    return *transport_;
}

}  // namespace Qelt::Senvara::Abi
