#pragma once

#include <cstddef>
#include <memory>

#include "abi/messages/PackageDeclaration.h"
#include "abi/serialization/ProtobufMessage.h"
#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// Writes one wire frame: the header length (32-bit little-endian), the header, then the body,
// serialized in place into a single buffer of exactly that size. Throws SerializationError
// "Faied to serialize header" or "Faied to serialize body" when either cannot be framed.
std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeProtoMessage(
    const IProtoMessage& message);

// The same frame for a body whose size ByteSizeLong has just given (and cached in it), so the body is
// not sized a second time; the outbound factory has sized it already for the header's body length.
std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeSizedProtoMessage(
    const proto_PackageDeclaration& header, const google::protobuf::Message& body, std::size_t bodySize);

// The same frame with the header written straight from its record (HeaderBytes): the bytes toProto of
// the record would give, without building the generated header.
std::unique_ptr<const MessagingSystem::IIndexedRawMessage> serializeSizedProtoMessage(
    const PackageDeclaration& header, const google::protobuf::Message& body, std::size_t bodySize);

}  // namespace Qelt::Senvara::Abi
