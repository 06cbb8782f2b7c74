/*
 * Equality, ordering and stream text for a sensor's device id and for the device-plus-location
 * record built on it. Ordering goes by id, then subId, then location, so either type can key a
 * std::map or std::set, and equality agrees with that order.
 */
#include "abi/messages/SensorInfo.h"

namespace Qelt::Senvara::Abi {

SensorDeviceId::SensorDeviceId(const std::string& id, const std::string& subId) : id(id), subId(subId) {}

bool SensorDeviceId::operator==(const SensorDeviceId& other) const {
    return id == other.id && subId == other.subId;
}

// Example: ("a","z") sorts before ("b","a") because the ids differ, while ("a","x") before
// ("a","y") is decided by subId.
bool SensorDeviceId::operator<(const SensorDeviceId& other) const {
    if (id == other.id) {
        return subId < other.subId;
    }
    return id < other.id;
}

std::ostream& operator<<(std::ostream& out, const SensorDeviceId& deviceId) {
    return out << "SensorDeviceId: (id: " << deviceId.id << ", subId: " << deviceId.subId << ")";
}

// Both ids empty and location default-constructed empty: the record the header treats as any
// sensor.
SensorInfo::SensorInfo() : deviceId(std::string(), std::string()) {}

SensorInfo::SensorInfo(const SensorDeviceId& deviceId, const std::string& location)
    : deviceId(deviceId), location(location) {}

SensorInfo::SensorInfo(const std::string& id, const std::string& subId, const std::string& location)
    : deviceId(id, subId), location(location) {}

bool SensorInfo::operator==(const SensorInfo& other) const {
    return deviceId == other.deviceId && location == other.location;
}

bool SensorInfo::operator<(const SensorInfo& other) const {
    if (deviceId == other.deviceId) {
        return location < other.location;
    }
    return deviceId < other.deviceId;
}

std::ostream& operator<<(std::ostream& out, const SensorInfo& sensorInfo) {
    return out << "SensorInfo: (deviceId: " << sensorInfo.deviceId << ", location: " << sensorInfo.location
               << ")";
}

}  // namespace Qelt::Senvara::Abi
