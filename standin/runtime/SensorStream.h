#pragma once

#include <cstdint>
#include <string>

namespace Qelt::Senvara::Standin {

// A sensor type the stand-in can stream.
struct SensorType {
    const char* name;
    std::uint32_t messageType;
    const char* version;
};

// Null when no streamable type has this name.
const SensorType* findSensorType(const std::string& name);
std::string sensorTypeNames();

// Frame `index` of the stream: the index is the main value of the body (see --help).
std::string makeSensorFrame(const SensorType& type, std::uint64_t index, const std::string& sender);

// Frames the client must refuse one by one while it keeps running.
bool isMalformedKind(const std::string& kind);
std::string malformedKindNames();
std::string makeMalformedFrame(const std::string& kind, const SensorType& type, const std::string& sender);

}  // namespace Qelt::Senvara::Standin
