/*
 * Writes and reads the client protocol's frame: a 4-byte little-endian header length, a serialized
 * PackageDeclaration header, then the body. encodeFrame serializes the body first so that its
 * length can go into the header, and encodeRawFrame joins any header bytes to a body.
 * decodeClientFrame checks the layout, parses the header and compares its fields with what a
 * client control message must hold. It returns the body unparsed, for parseBody.
 */
#include "standin/runtime/WireFrame.h"

#include "abi/schema/PackageDeclaration.pb.h"

namespace Qelt::Senvara::Standin {
namespace {

// The version text every control message of the client carries in its header.
const std::string controlMessageVersion = "1.0.0";

// Least significant byte first: a length of 300 (0x12C) gives the bytes 2C 01 00 00; only the low
// 32 bits of a larger length are kept.
std::string lengthPrefix(std::size_t length) {
    const auto value = static_cast<std::uint32_t>(length);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
    }
    return bytes;
}

// The caller must supply at least 4 bytes; decodeClientFrame checks that first.
std::int32_t readLength(const std::string& frame) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(frame[static_cast<std::size_t>(i)]))
                 << (8 * i);
    }
    // Read as signed, so a prefix of FF FF FF FF becomes -1 and fails the positive-length check.
    return static_cast<std::int32_t>(value);
}

}  // namespace

std::string encodeRawFrame(const std::string& headerBytes, const std::string& bodyBytes) {
    return lengthPrefix(headerBytes.size()) + headerBytes + bodyBytes;
}

std::string encodeFrame(const OutboundHeader& header, const google::protobuf::MessageLite& body) {
    const std::string bodyBytes = body.SerializeAsString();
    Abi::proto_PackageDeclaration declaration;
    declaration.set_messagetype(header.messageType);
    declaration.set_messagelength(bodyBytes.size());
    declaration.set_sender(header.sender);
    declaration.set_messageversionex(header.version);
    declaration.mutable_sensorinfo()->mutable_deviceid()->set_id(header.sensorId);
    return encodeRawFrame(declaration.SerializeAsString(), bodyBytes);
}

ReceivedFrame decodeClientFrame(const std::string& frame, const std::string& expectedSender) {
    if (frame.size() < 4) {
        throw CheckFailed("frame of " + std::to_string(frame.size()) + " bytes has no header length");
    }
    const std::int32_t headerLength = readLength(frame);
    if (headerLength <= 0) {
        throw CheckFailed("header length " + std::to_string(headerLength) + " is not positive");
    }
    // Cannot wrap, since the size is at least 4 here; a 10-byte frame with header length 8 leaves
    // 6 bytes and throws.
    if (frame.size() - 4 < static_cast<std::size_t>(headerLength)) {
        throw CheckFailed("header length " + std::to_string(headerLength) + " runs past the frame of " +
                          std::to_string(frame.size()) + " bytes");
    }
    Abi::proto_PackageDeclaration declaration;
    if (!declaration.ParseFromArray(frame.data() + 4, headerLength)) {
        throw CheckFailed("header does not parse");
    }
    ReceivedFrame result;
    result.messageType = declaration.messagetype();
    result.version = declaration.messageversionex();
    result.sender = declaration.sender();
    // Everything after the header is the body; its size is then compared with the header's
    // messagelength.
    result.body = frame.substr(4 + static_cast<std::size_t>(headerLength));
    const std::string type = "frame of type " + std::to_string(result.messageType);
    if (declaration.messagelength() != result.body.size()) {
        throw CheckFailed(type + ": header length field " + std::to_string(declaration.messagelength()) +
                          " but the body holds " + std::to_string(result.body.size()) + " bytes");
    }
    // Field 2 is deprecated in the schema: a sender must leave it out, so read it through reflection.
    const auto* deprecatedVersion = declaration.GetDescriptor()->FindFieldByNumber(2);
    // An unset field reads as 0, so only a non-zero value sent in field 2 throws.
    if (declaration.GetReflection()->GetUInt32(declaration, deprecatedVersion) != 0) {
        throw CheckFailed(type + ": the deprecated version field is set");
    }
    if (result.version != controlMessageVersion) {
        throw CheckFailed(type + ": header version \"" + result.version + "\", expected \"" +
                          controlMessageVersion + "\"");
    }
    if (!declaration.has_sensorinfo()) {
        throw CheckFailed(type + ": header has no sensor information");
    }
    if (!declaration.destination().empty()) {
        throw CheckFailed(type + ": destination \"" + declaration.destination() + "\" is not empty");
    }
    // An empty expectedSender skips this check, which lets the first session frame through with
    // any sender.
    if (!expectedSender.empty() && result.sender != expectedSender) {
        throw CheckFailed(type + ": sender \"" + result.sender + "\", expected \"" + expectedSender + "\"");
    }
    return result;
}

void parseBody(const ReceivedFrame& frame, google::protobuf::MessageLite& body, const std::string& what) {
    if (!body.ParseFromString(frame.body)) {
        throw CheckFailed(what + " body does not parse");
    }
}

}  // namespace Qelt::Senvara::Standin
