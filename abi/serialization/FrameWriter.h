#pragma once

#include <memory>

#include "abi/serialization/ProtobufMessage.h"
#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// Writes one wire frame: the header length (32-bit little-endian), the header, then the body,
// serialized in place into a single buffer of exactly that size. Throws SerializationError
// "Faied to serialize header" or "Faied to serialize body" when either cannot be framed.
std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeProtoMessage(
    const IProtoMessage& message);

}  // namespace Qelt::Senvara::Abi
