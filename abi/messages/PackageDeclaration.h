#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "abi/messages/MessageTypes.h"
#include "abi/messages/SensorInfo.h"

namespace Qelt::Senvara::Abi {

// The decoded frame header of a message. It stores what it is given: the checks are the job of
// whoever decodes or encodes a frame.
class PackageDeclaration {
public:
    PackageDeclaration() = default;
    PackageDeclaration(MessageType messageType, std::string messageVersion, std::uint64_t messageLength,
                       const std::string& sender, const std::string& destination);

    MessageType getMessageType() const { return messageType; }
    std::string getMessageVersion() const { return messageVersion; }
    std::uint64_t getMessageLength() const { return messageLength; }
    const std::string& getSender() const { return sender; }
    const std::string& getDestination() const { return destination; }
    const SensorInfo& getSensorInfo() const { return sensorInfo; }

    void setMessageType(MessageType type) { messageType = type; }
    void setMessageVersion(std::string version) { messageVersion = std::move(version); }
    void setMessageLength(std::uint64_t length) { messageLength = length; }
    void setSender(const std::string& text) { sender = text; }
    void setDestination(const std::string& text) { destination = text; }
    void setSensorInfo(const SensorInfo& info) { sensorInfo = info; }

private:
    SensorInfo sensorInfo;  // default unless the body is sensor data
    MessageType messageType = MessageType::null;
    std::string messageVersion;       // the carried version of the body
    std::uint64_t messageLength = 0;  // the body's length in bytes
    std::string sender;               // on a channel, its connection-identifier text
    std::string destination;          // empty when none is named
};

}  // namespace Qelt::Senvara::Abi
