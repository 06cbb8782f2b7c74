#include "abi/serialization/HeaderConversion.h"

#include <string>
#include <utility>

namespace Qelt::Senvara::Abi {

void toProtoOwnFields(const PackageDeclaration& from, proto_PackageDeclaration& to) {
    toProto(from.getSensorInfo(), *to.mutable_sensorinfo());
    to.set_messagelength(from.getMessageLength());
    to.set_messagetype(toUnderlying(from.getMessageType()));
    to.set_messageversionex(from.getMessageVersion());
    to.set_sender(from.getSender());
    to.set_destination(from.getDestination());
}

namespace {

// What a string holds without a heap block of its own.
const std::size_t shortTextCapacity = std::string().capacity();

// The text's bytes taken over when they are on the heap; a short text, held in the string itself, is
// copied as cheaply (and asking a field for its mutable text costs more than that).
template <typename Proto>
void takeText(std::string& to, const std::string& text, std::string* (Proto::*mutableText)(), Proto& from) {
    if (text.size() <= shortTextCapacity) {
        to.assign(text);
    } else {
        to = std::move(*(from.*mutableText)());
    }
}

template <typename Proto>
std::string takeText(const std::string& text, std::string* (Proto::*mutableText)(), Proto& from) {
    std::string to;
    takeText(to, text, mutableText, from);
    return to;
}

// The sensor identity as the by-value conversion makes it (the default one, with the texts present),
// long texts taken over rather than copied: the record's copy into a message is then the only one.
SensorInfo takeSensorInfo(proto_PackageDeclaration& from) {
    SensorInfo sensor;
    if (!from.has_sensorinfo()) {
        return sensor;
    }
    proto_SensorInfo& info = *from.mutable_sensorinfo();
    if (info.has_deviceid()) {
        proto_SensorDeviceID& device = *info.mutable_deviceid();
        takeText(sensor.deviceId.id, device.id(), &proto_SensorDeviceID::mutable_id, device);
        takeText(sensor.deviceId.subId, device.subid(), &proto_SensorDeviceID::mutable_subid, device);
    }
    takeText(sensor.location, info.location(), &proto_SensorInfo::mutable_location, info);
    return sensor;
}

}  // namespace

void fromProtoOwnFields(const proto_PackageDeclaration& from, PackageDeclaration& to) {
    fromProtoOwnFields(proto_PackageDeclaration(from), to);
}

void fromProtoOwnFields(proto_PackageDeclaration&& from, PackageDeclaration& to) {
    to.setMessageType(toMessageType(from.messagetype()));
    to.setMessageVersion(
        from.messageversionex().empty()
            ? std::string("1.0.0")
            : takeText(from.messageversionex(), &proto_PackageDeclaration::mutable_messageversionex, from));
    to.setMessageLength(from.messagelength());
    to.setSender(takeText(from.sender(), &proto_PackageDeclaration::mutable_sender, from));
    to.setDestination(takeText(from.destination(), &proto_PackageDeclaration::mutable_destination, from));
    to.setSensorInfo(takeSensorInfo(from));
}

}  // namespace Qelt::Senvara::Abi
