#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "abi/messages/MessageClassList.h"
#include "abi/serialization/HeaderConversion.h"
#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/ProtobufInboundMessageFactory.h"
#include "abi/serialization/ProtobufOutboundMessageFactory.h"
#include "support/errors/Errors.h"
#include "tests/abi/serialization/FrameBuilding.h"

// The inbound path as the client runs it: frame bytes in, a typed message or a clean error out.
namespace Qelt::Testing {

// Converts the frame as class T. A frame accepted as T must also go out again and read back: whatever
// the inbound side accepts, the outbound side can send. Its body is refused as unparsable exactly when
// the plain parse of the class's body refuses it (the factory may take large byte fields straight from
// the frame); a difference escapes as a finding. A body that parses may still be refused by its
// conversion (a time stamp out of range).
template <typename T>
bool convertsAs(Senvara::Abi::IInboundMessageFactory& inbound, const Senvara::Abi::IMessage& message) {
    const bool ownType = Senvara::Abi::isType<T>(message);
    const auto payload = message.getPayloadData();
    const bool plainParses = ownType && Senvara::Abi::ProtoOf<T>().ParseFromArray(
                                            payload.data(), static_cast<int>(payload.size()));
    const std::string parseError =
        "Unable to parse proto messagefrom buffer with max length " + std::to_string(payload.size()) + ".";
    std::unique_ptr<T> object;
    try {
        object = inbound.convert<T>(message);
    } catch (const Senvara::Abi::SerializationError& error) {
        if (ownType && plainParses == (error.what() == parseError)) {
            throw std::logic_error(plainParses
                                       ? "the factory refused a body that the plain parse takes"
                                       : "the factory refused a body the plain parse refuses otherwise");
        }
        return false;
    } catch (const std::invalid_argument&) {
        if (ownType && !plainParses) {
            throw std::logic_error("the factory converted a body that the plain parse refuses");
        }
        return false;
    }
    if (!plainParses) {
        throw std::logic_error("the factory took a body that the plain parse refuses");
    }
    Senvara::Abi::ProtobufOutboundMessageFactory outbound;
    const auto& header = message.getPackageDeclaration();
    const auto again = outbound.serialize(*object, header.getSender(), header.getDestination());
    inbound.convert<T>(*again);
    return true;
}

// The header record as the parser and the header conversion make it; nothing when the parser refuses.
inline std::unique_ptr<Senvara::Abi::PackageDeclaration> plainHeaderRecord(MessagingSystem::DataView header) {
    Senvara::Abi::proto_PackageDeclaration parsed;
    if (!parsed.ParseFromArray(header.data(), static_cast<int>(header.size()))) {
        return nullptr;
    }
    auto record = std::make_unique<Senvara::Abi::PackageDeclaration>();
    fromProtoOwnFields(parsed, *record);
    return record;
}

inline bool sameRecord(const Senvara::Abi::PackageDeclaration& one,
                       const Senvara::Abi::PackageDeclaration& other) {
    return one.getMessageType() == other.getMessageType() &&
           one.getMessageVersion() == other.getMessageVersion() &&
           one.getMessageLength() == other.getMessageLength() && one.getSender() == other.getSender() &&
           one.getDestination() == other.getDestination() && one.getSensorInfo() == other.getSensorInfo();
}

// Whether the bytes, received as one frame, became a message of some class. A clean refusal is a
// SerializationError or std::invalid_argument; anything else escapes to the caller as a finding.
inline bool convertReceivedFrame(const std::uint8_t* data, std::size_t size) {
    Senvara::Abi::ProtobufInboundMessageFactory inbound;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<const Senvara::Abi::IMessage> message;
    try {
        message = inbound.createSerializedMessage(receivedFrame(bytes));
    } catch (const Senvara::Abi::SerializationError&) {
        // A frame that passes the frame checks was refused for its header: the parser must refuse it too.
        std::unique_ptr<const MessagingSystem::IIndexedRawMessage> frame;
        try {
            frame = receivedFrame(bytes);
        } catch (const Senvara::Abi::SerializationError&) {
            return false;
        }
        if (plainHeaderRecord(frame->getHeader())) {
            throw std::logic_error("a header that the parser takes was refused");
        }
        return false;
    }
    // The header may be read without the parser: the record must be the one the parser's gives.
    const auto plain = plainHeaderRecord(message->getHeaderData());
    if (!plain || !sameRecord(*plain, message->getPackageDeclaration())) {
        throw std::logic_error("a header was read otherwise than the parser reads it");
    }
    bool converted = false;
#define SENVARA_CONVERT_AS(Class) converted = convertsAs<Senvara::Abi::Class>(inbound, *message) || converted;
    SENVARA_MESSAGE_CLASSES(SENVARA_CONVERT_AS)
#undef SENVARA_CONVERT_AS
    return converted;
}

}  // namespace Qelt::Testing
