#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace google::protobuf {
class MessageLite;
}

namespace Qelt::Senvara::Standin {

// A check of what the client sent failed; the program reports it and exits with status 2.
class CheckFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The header fields the stand-in writes into every frame it sends.
struct OutboundHeader {
    std::uint32_t messageType = 0;
    std::string version = "1.0.0";
    std::string sender;
    std::string sensorId;  // empty for control messages
};

// One frame: 32-bit little-endian header length, header bytes, body bytes. Written here rather than
// taken from the library, so that a fault in the library's framing cannot hide behind its own peer.
std::string encodeFrame(const OutboundHeader& header, const google::protobuf::MessageLite& body);

// A frame with an arbitrary header text in place of a proto header (for malformed frames).
std::string encodeRawFrame(const std::string& headerBytes, const std::string& bodyBytes);

// The checked parts of a frame the client sent.
struct ReceivedFrame {
    std::uint32_t messageType = 0;
    std::string version;
    std::string sender;
    std::string body;
};

// Splits and checks a frame from the client: layout, header encoding, message type, header version,
// body length, sender and destination, and the sensor-information field that every header carries.
// Throws CheckFailed naming the first fault. `expectedSender` empty: any sender (returned for the
// caller to check).
ReceivedFrame decodeClientFrame(const std::string& frame, const std::string& expectedSender);

// Parses the body of a checked frame into `body`; throws CheckFailed naming `what` when it does not parse.
void parseBody(const ReceivedFrame& frame, google::protobuf::MessageLite& body, const std::string& what);

}  // namespace Qelt::Senvara::Standin
