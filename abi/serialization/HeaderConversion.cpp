#include "abi/serialization/HeaderConversion.h"

#include <google/protobuf/stubs/common.h>

#include <cstdint>
#include <string>
#include <utility>

#include "abi/serialization/ProtoParsing.h"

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

namespace {

using WireBytes = const unsigned char*;

// Calls take for each field in [at, end); false at the first field the walk leaves to the parser or
// that take refuses.
template <typename Take>
bool forEachField(WireBytes at, WireBytes end, Take take) {
    WireField field;
    for (; at < end; at = field.end) {
        if (!readWireField(at, end, field) || !take(field)) {
            return false;
        }
    }
    return true;
}

bool isField(const WireField& field, std::uint64_t number, int wireType) {
    return field.number == number && field.wireType == wireType;
}

// A text field, refused as the parser refuses it when it is not UTF-8.
bool readText(const WireField& field, std::string& to) {
    const auto* data = reinterpret_cast<const char*>(field.value);
    const auto size = static_cast<int>(field.end - field.value);
    if (!google::protobuf::internal::IsStructurallyValidUTF8(data, size)) {
        return false;
    }
    to.assign(data, static_cast<std::size_t>(size));
    return true;
}

// A sub-message of two text or message fields, each read by its own reader. A field of another number,
// or of a known number with another wire type, is one the parser keeps among the unknown fields and
// the conversion ignores.
template <typename ReadFirst, typename ReadSecond>
bool readTwoFields(const WireField& field, std::uint64_t first, ReadFirst readFirst, std::uint64_t second,
                   ReadSecond readSecond) {
    return forEachField(field.value, field.end, [&](const WireField& inner) {
        if (isField(inner, first, lengthDelimited)) {
            return readFirst(inner);
        }
        if (isField(inner, second, lengthDelimited)) {
            return readSecond(inner);
        }
        return true;
    });
}

bool readSensorInfo(const WireField& field, SensorInfo& to) {
    const auto readDeviceId = [&to](const WireField& device) {
        return readTwoFields(
            device, proto_SensorDeviceID::kIdFieldNumber,
            [&to](const WireField& id) { return readText(id, to.deviceId.id); },
            proto_SensorDeviceID::kSubIdFieldNumber,
            [&to](const WireField& subId) { return readText(subId, to.deviceId.subId); });
    };
    return readTwoFields(field, proto_SensorInfo::kDeviceIdFieldNumber, readDeviceId,
                         proto_SensorInfo::kLocationFieldNumber,
                         [&to](const WireField& location) { return readText(location, to.location); });
}

}  // namespace

bool readPackageDeclaration(DataView header, PackageDeclaration& to) {
    using Header = proto_PackageDeclaration;
    std::uint32_t type = 0;
    std::uint64_t length = 0;
    std::string version;
    std::string sender;
    std::string destination;
    // Each occurrence of a field overwrites what an earlier one set, sub-messages field by field, as
    // the parser merges them.
    SensorInfo sensor;
    const bool plain =
        forEachField(header.data(), header.data() + header.size(), [&](const WireField& field) {
            if (isField(field, Header::kMessageTypeFieldNumber, varintWireType)) {
                type = static_cast<std::uint32_t>(field.varint);
            } else if (isField(field, Header::kMessageLengthFieldNumber, varintWireType)) {
                length = field.varint;
            } else if (isField(field, Header::kSenderFieldNumber, lengthDelimited)) {
                return readText(field, sender);
            } else if (isField(field, Header::kDestinationFieldNumber, lengthDelimited)) {
                return readText(field, destination);
            } else if (isField(field, Header::kSensorInfoFieldNumber, lengthDelimited)) {
                return readSensorInfo(field, sensor);
            } else if (isField(field, Header::kMessageVersionExFieldNumber, lengthDelimited)) {
                return readText(field, version);
            }
            return true;
        });
    if (!plain) {
        return false;
    }
    to.setMessageType(toMessageType(type));
    to.setMessageVersion(version.empty() ? std::string("1.0.0") : std::move(version));
    to.setMessageLength(length);
    to.setSender(std::move(sender));
    to.setDestination(std::move(destination));
    to.setSensorInfo(std::move(sensor));
    return true;
}

}  // namespace Qelt::Senvara::Abi
