#pragma once

#include <ostream>
#include <string>

namespace Qelt::Senvara::Abi {

// Which device produced data: the device and a sub-device or channel of it.
class SensorDeviceId {
public:
    SensorDeviceId(const std::string& id, const std::string& subId);
    SensorDeviceId(const SensorDeviceId&) = default;
    SensorDeviceId& operator=(const SensorDeviceId&) = default;
    SensorDeviceId(SensorDeviceId&&) = default;
    SensorDeviceId& operator=(SensorDeviceId&&) = default;
    virtual ~SensorDeviceId() = default;

    bool operator==(const SensorDeviceId& other) const;
    // By id, then by subId.
    bool operator<(const SensorDeviceId& other) const;

    std::string id;
    std::string subId;
};

std::ostream& operator<<(std::ostream& out, const SensorDeviceId& deviceId);

// A device and where its sensor sits; all texts empty when any sensor will do.
class SensorInfo {
public:
    SensorInfo();
    SensorInfo(const SensorDeviceId& deviceId, const std::string& location);
    SensorInfo(const std::string& id, const std::string& subId, const std::string& location);
    SensorInfo(const SensorInfo&) = default;
    SensorInfo& operator=(const SensorInfo&) = default;
    SensorInfo(SensorInfo&&) = default;
    SensorInfo& operator=(SensorInfo&&) = default;
    virtual ~SensorInfo() = default;

    bool operator==(const SensorInfo& other) const;
    // By device id, then by location.
    bool operator<(const SensorInfo& other) const;

    SensorDeviceId deviceId;
    std::string location;
};

std::ostream& operator<<(std::ostream& out, const SensorInfo& sensorInfo);

}  // namespace Qelt::Senvara::Abi
