#pragma once

#include <ostream>
#include <string>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/SensorInfo.h"
#include "abi/messages/TextForm.h"
#include "abi/messages/Timestamp.h"

namespace Qelt::Senvara::Abi {

// Base of every message that holds the data of one sensor: which sensor, and when.
class DomainData : public GenericMessage {
public:
    DomainData() = default;
    DomainData(const DomainData&) = default;
    ~DomainData() override = default;

    // The derived class's own fields only; the common part is compared by ==.
    virtual bool isEqual(const DomainData& other) const = 0;

    // The common part only: type, carried version, sensor and time stamp.
    bool operator==(const DomainData& other) const;

    std::string toString() const;

    SensorInfo sensorInfo;
    Timestamp timestamp;

protected:
    // The other object as an object of this one's class, or null when it is another message type.
    template <typename Self>
    static const Self* asSameClass(const Self& self, const DomainData& other) {
        if (other.getMessageType() != self.getMessageType()) {
            return nullptr;
        }
        return dynamic_cast<const Self*>(&other);
    }
};

SENVARA_STREAM_TO_STRING(DomainData)

// Base of a single-sample class: == compares the common part and then the class's own fields.
template <typename Self>
class SensorSample : public MessageClass<Self, DomainData> {
public:
    bool operator==(const Self& other) const { return DomainData::operator==(other) && this->isEqual(other); }

protected:
    SensorSample() = default;
    SensorSample(const SensorSample&) = default;
    SensorSample& operator=(const SensorSample&) = default;
    ~SensorSample() override = default;
};

}  // namespace Qelt::Senvara::Abi
