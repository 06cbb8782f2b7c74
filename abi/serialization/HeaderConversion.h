#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "abi/messages/PackageDeclaration.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/serialization/Conversion.h"
#include "abi/serialization/TimestampConversion.h"
#include "messaging/frames/RawMessageUtilities.h"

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

// A record's header bytes written straight from it: byte for byte what its toProto and the
// protocol-buffer writer give (fields in number order, each only when it differs from its default, the
// sensor identity with its device always), without building the generated message.
class HeaderBytes {
public:
    // Keeps a reference to the record, which must outlive this object.
    explicit HeaderBytes(const PackageDeclaration& record);

    std::size_t size() const { return size_; }
    // Whether every text is UTF-8, which the parser on the other side requires.
    bool hasValidText() const;
    // Writes exactly size() bytes.
    void writeTo(std::uint8_t* target) const;

private:
    const PackageDeclaration& record_;
    const std::string version_;
    std::size_t deviceSize_ = 0;
    std::size_t sensorSize_ = 0;
    std::size_t size_ = 0;
};

// A received header's bytes read straight into the record, as parsing them and the conversion above
// would fill it, without building the generated message. False, with the record left as it was, when
// the bytes need the parser's own judgement (anything but plainly framed fields with valid texts).
bool readPackageDeclaration(MessagingSystem::DataView header, PackageDeclaration& to);

}  // namespace Qelt::Senvara::Abi
