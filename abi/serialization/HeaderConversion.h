#pragma once

#include "abi/messages/PackageDeclaration.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/serialization/Conversion.h"
#include "abi/serialization/TimestampConversion.h"

// The frame header: the record every reader of a framed message sees, and its wire form.
namespace Qelt::Senvara::Abi {

SENVARA_PROTO_COUNTERPART(PackageDeclaration, proto_PackageDeclaration)

// The sensor identity is always written, so no header encodes to zero bytes. The deprecated numeric
// version field is never touched.
void toProtoOwnFields(const PackageDeclaration& from, proto_PackageDeclaration& to);
// The message type is taken over without a range check and the version text unchecked; a header
// without a version text reads as "1.0.0".
void fromProtoOwnFields(const proto_PackageDeclaration& from, PackageDeclaration& to);
// The same, with the texts moved out of a header that is no longer needed (a received frame's).
void fromProtoOwnFields(proto_PackageDeclaration&& from, PackageDeclaration& to);

}  // namespace Qelt::Senvara::Abi
