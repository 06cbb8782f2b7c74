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

    MessageType getMessageType() const { return messageType_; }
    std::string getMessageVersion() const { return messageVersion_; }
    std::uint64_t getMessageLength() const { return messageLength_; }
    const std::string& getSender() const { return sender_; }
    const std::string& getDestination() const { return destination_; }
    const SensorInfo& getSensorInfo() const { return sensorInfo_; }

    void setMessageType(MessageType type) { messageType_ = type; }
    void setMessageVersion(std::string version) { messageVersion_ = std::move(version); }
    void setMessageLength(std::uint64_t length) { messageLength_ = length; }
    void setSender(std::string text) { sender_ = std::move(text); }
    void setDestination(std::string text) { destination_ = std::move(text); }
    void setSensorInfo(SensorInfo info) { sensorInfo_ = std::move(info); }

private:
    SensorInfo sensorInfo_;  // default unless the body is sensor data
    MessageType messageType_ = MessageType::null;
    std::string messageVersion_;       // the carried version of the body
    std::uint64_t messageLength_ = 0;  // the body's length in bytes
    std::string sender_;               // on a channel, its connection-identifier text
    std::string destination_;          // empty when none is named
};

}  // namespace Qelt::Senvara::Abi
