/*
 * Encodes and checks the frame layout: a four-byte little-endian header length, then the header,
 * then the payload. The length field is moved byte by byte by shifting, so the result does not
 * depend on host byte order. parseDataViews validates a frame and slices it into views without
 * copying. Each frame it rejects is logged before SerializationError is thrown.
 */
#include "messaging/frames/RawMessageUtilities.h"

#include <string>

#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::MessagingSystem::RawMessageUtilities {

using Abi::SerializationError;

namespace {

constexpr std::size_t lengthFieldSize = 4;

// Writes one byte per step, lowest first. For example, 0x01020304 is stored as 04 03 02 01.
void storeInt32At(std::uint8_t* buffer, std::size_t index, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t byte = 0; byte < lengthFieldSize; ++byte) {
        buffer[index + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
    }
}

[[noreturn]] void rejectFrame(const std::string& text) {
    SENVARA_LOG_ERROR(abiLogModule, text);
    throw SerializationError(text);
}

}  // namespace

void writeInt32(std::uint8_t* buffer, std::int32_t value) {
    if (buffer == nullptr) {
        throw SerializationError("Cannot write to nullptr");
    }
    storeInt32At(buffer, 0, value);
}

std::int32_t readInt32(DataView view, std::size_t offset) {
    if (view.data() == nullptr) {
        throw SerializationError("Cannot read from a nullptr");
    }
    // Compared without a sum, so a huge offset cannot wrap around and pass.
    if (offset > view.size() || view.size() - offset < lengthFieldSize) {
        throw SerializationError("Not enought bytes to read from");
    }
    std::uint32_t bits = 0;
    for (std::size_t byte = 0; byte < lengthFieldSize; ++byte) {
        bits |= static_cast<std::uint32_t>(view.data()[offset + byte]) << (8 * byte);
    }
    return static_cast<std::int32_t>(bits);
}

MessageDataViews parseDataViews(const DataView frame) {
    if (frame.data() == nullptr) {
        rejectFrame("Cannot parse a null message");
    }
    if (frame.size() < lengthFieldSize) {
        rejectFrame("Message formatted incorrectly. Not enough bytes to index");
    }
    // Only the first four bytes are passed, and the size check above guarantees they exist, so
    // this read cannot fail.
    const std::int32_t headerSize = readInt32(frame.first(lengthFieldSize), 0);
    if (headerSize == 0) {
        rejectFrame("Unable to parse header: header size is 0");
    }
    // A negative length means the field's top bit was set, so it is reported as too large.
    if (headerSize < 0) {
        rejectFrame("Unable to parse header: header size is " + std::to_string(headerSize) + " (too large)");
    }
    // The sum is done in 64 bits so that INT32_MAX plus four cannot wrap. For example, a header
    // length of 10 needs a frame of at least 14 bytes.
    const std::uint64_t headerEnd = static_cast<std::uint64_t>(headerSize) + lengthFieldSize;
    if (frame.size() < headerEnd) {
        rejectFrame("Unable to parse header: message size is " + std::to_string(frame.size()) +
                    " (less than " + std::to_string(headerEnd) + ")");
    }
    const auto header = static_cast<std::size_t>(headerSize);
    // The payload is whatever follows the header and may be empty. A 14-byte frame with header
    // length 10 yields a zero-length payload.
    return MessageDataViews{frame, frame.subview(lengthFieldSize, header),
                            frame.last(frame.size() - lengthFieldSize - header)};
}

}  // namespace Qelt::Senvara::MessagingSystem::RawMessageUtilities
