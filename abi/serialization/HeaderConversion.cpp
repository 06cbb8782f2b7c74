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

// The text's bytes taken over. An empty text is left alone: asking for it mutable would allocate one.
std::string takeText(const std::string& text, std::string* (proto_PackageDeclaration::*mutableText)(),
                     proto_PackageDeclaration& from) {
    return text.empty() ? std::string() : std::move(*(from.*mutableText)());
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
    to.setSensorInfo(fromProto<SensorInfo>(from.sensorinfo()));
}

}  // namespace Qelt::Senvara::Abi
