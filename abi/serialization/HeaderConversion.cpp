#include "abi/serialization/HeaderConversion.h"

namespace Qelt::Senvara::Abi {

void toProtoOwnFields(const PackageDeclaration& from, proto_PackageDeclaration& to) {
    toProto(from.getSensorInfo(), *to.mutable_sensorinfo());
    to.set_messagelength(from.getMessageLength());
    to.set_messagetype(toUnderlying(from.getMessageType()));
    to.set_messageversionex(from.getMessageVersion());
    to.set_sender(from.getSender());
    to.set_destination(from.getDestination());
}

void fromProtoOwnFields(const proto_PackageDeclaration& from, PackageDeclaration& to) {
    to.setMessageType(toMessageType(from.messagetype()));
    to.setMessageVersion(from.messageversionex().empty() ? "1.0.0" : from.messageversionex());
    to.setMessageLength(from.messagelength());
    to.setSender(from.sender());
    to.setDestination(from.destination());
    to.setSensorInfo(fromProto<SensorInfo>(from.sensorinfo()));
}

}  // namespace Qelt::Senvara::Abi
