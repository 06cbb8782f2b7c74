#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <zmq.hpp>

#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/serialization/InboundMessageFacade.h"
#include "messaging/frames/RawMessageUtilities.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"

// Frames made by hand, the way a peer might send them, and received the way the transport does.
namespace Qelt::Testing {

using namespace Qelt::Senvara;

inline std::string bytesOf(MessagingSystem::DataView view) {
    return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

// Header length, header bytes, body bytes.
inline std::string frameBytes(const std::string& header, const std::string& body) {
    std::string frame(4, '\0');
    MessagingSystem::RawMessageUtilities::writeInt32(reinterpret_cast<std::uint8_t*>(frame.data()),
                                                     static_cast<std::int32_t>(header.size()));
    return frame + header + body;
}

inline Abi::proto_PackageDeclaration headerFor(std::uint32_t type, const std::string& version = "1.0.0") {
    Abi::proto_PackageDeclaration header;
    header.set_messagetype(type);
    header.set_messageversionex(version);
    header.mutable_sensorinfo();
    return header;
}

// The bytes as a received ZeroMQ message, split into their views in place.
inline std::unique_ptr<const MessagingSystem::IIndexedRawMessage> receivedFrame(const std::string& bytes) {
    return std::make_unique<MessagingSystem::ZmqIndexedRawMessage>(
        std::make_unique<zmq::message_t>(bytes.data(), bytes.size()));
}

inline std::unique_ptr<Abi::SerializedMessage> received(const std::string& bytes) {
    return Abi::makeSerializedMessage(receivedFrame(bytes));
}

inline std::unique_ptr<Abi::SerializedMessage> received(const Abi::proto_PackageDeclaration& header,
                                                        const std::string& body) {
    return received(frameBytes(header.SerializeAsString(), body));
}

}  // namespace Qelt::Testing
