#include "abi/serialization/HeaderConversion.h"

#include <google/protobuf/stubs/common.h>

#include <cstdint>
#include <cstring>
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

namespace {

// Tags of the header's fields (all numbered below 16, so one byte each): number << 3 | wire type.
constexpr std::uint8_t varintTag(int number) {
    return static_cast<std::uint8_t>(number << 3 | varintWireType);
}
constexpr std::uint8_t bytesTag(int number) {
    return static_cast<std::uint8_t>(number << 3 | lengthDelimited);
}

std::size_t varintSize(std::uint64_t value) {
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7) {
        ++size;
    }
    return size;
}

std::uint8_t* writeVarint(std::uint64_t value, std::uint8_t* at) {
    for (; value >= 0x80; value >>= 7) {
        *at++ = static_cast<std::uint8_t>(value | 0x80);
    }
    *at++ = static_cast<std::uint8_t>(value);
    return at;
}

// A field present whatever its value: a sub-message.
std::size_t bytesFieldSize(std::size_t length) {
    return 1 + varintSize(length) + length;
}

std::size_t textFieldSize(const std::string& text) {
    return text.empty() ? 0 : bytesFieldSize(text.size());
}

std::size_t varintFieldSize(std::uint64_t value) {
    return value == 0 ? 0 : 1 + varintSize(value);
}

std::uint8_t* writeBytesStart(std::uint8_t tag, std::size_t length, std::uint8_t* at) {
    *at++ = tag;
    return writeVarint(length, at);
}

std::uint8_t* writeText(std::uint8_t tag, const std::string& text, std::uint8_t* at) {
    if (text.empty()) {
        return at;
    }
    at = writeBytesStart(tag, text.size(), at);
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

std::uint8_t* writeVarintField(std::uint8_t tag, std::uint64_t value, std::uint8_t* at) {
    if (value == 0) {
        return at;
    }
    *at++ = tag;
    return writeVarint(value, at);
}

bool isUtf8(const std::string& text) {
    return google::protobuf::internal::IsStructurallyValidUTF8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

HeaderBytes::HeaderBytes(const PackageDeclaration& record)
    : record_(record), version_(record.getMessageVersion()) {
    using Header = proto_PackageDeclaration;
    static_assert(Header::kMessageVersionExFieldNumber < 16, "every header tag takes one byte");
    const SensorInfo& sensor = record.getSensorInfo();
    deviceSize_ = textFieldSize(sensor.deviceId.id) + textFieldSize(sensor.deviceId.subId);
    sensorSize_ = bytesFieldSize(deviceSize_) + textFieldSize(sensor.location);
    size_ = varintFieldSize(toUnderlying(record.getMessageType())) +
            varintFieldSize(record.getMessageLength()) + textFieldSize(record.getSender()) +
            textFieldSize(record.getDestination()) + bytesFieldSize(sensorSize_) + textFieldSize(version_);
}

bool HeaderBytes::hasValidText() const {
    const SensorInfo& sensor = record_.getSensorInfo();
    return isUtf8(record_.getSender()) && isUtf8(record_.getDestination()) && isUtf8(version_) &&
           isUtf8(sensor.deviceId.id) && isUtf8(sensor.deviceId.subId) && isUtf8(sensor.location);
}

void HeaderBytes::writeTo(std::uint8_t* at) const {
    using Header = proto_PackageDeclaration;
    const SensorInfo& sensor = record_.getSensorInfo();
    at = writeVarintField(varintTag(Header::kMessageTypeFieldNumber), toUnderlying(record_.getMessageType()),
                          at);
    at = writeVarintField(varintTag(Header::kMessageLengthFieldNumber), record_.getMessageLength(), at);
    at = writeText(bytesTag(Header::kSenderFieldNumber), record_.getSender(), at);
    at = writeText(bytesTag(Header::kDestinationFieldNumber), record_.getDestination(), at);
    at = writeBytesStart(bytesTag(Header::kSensorInfoFieldNumber), sensorSize_, at);
    at = writeBytesStart(bytesTag(proto_SensorInfo::kDeviceIdFieldNumber), deviceSize_, at);
    at = writeText(bytesTag(proto_SensorDeviceID::kIdFieldNumber), sensor.deviceId.id, at);
    at = writeText(bytesTag(proto_SensorDeviceID::kSubIdFieldNumber), sensor.deviceId.subId, at);
    at = writeText(bytesTag(proto_SensorInfo::kLocationFieldNumber), sensor.location, at);
    writeText(bytesTag(Header::kMessageVersionExFieldNumber), version_, at);
}

}  // namespace Qelt::Senvara::Abi
