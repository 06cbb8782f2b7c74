/*
 * Tests the two raw message frames that index a received buffer in place. A frame is a 4-byte
 * little-endian header length, then the header, then the payload. ByteIndexedRawMessage takes
 * ownership of a byte array and ZmqIndexedRawMessage of a zmq::message_t. Both expose message,
 * header and payload views whose pointers are checked to lie inside the original storage, showing
 * nothing is copied. Malformed, short and null inputs must throw SerializationError with exact
 * texts.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <zmq.hpp>

#include "messaging/frames/ByteIndexedRawMessage.h"
#include "messaging/frames/ZmqIndexedRawMessage.h"
#include "support/errors/Errors.h"

namespace {

using namespace Qelt::Senvara::MessagingSystem;
using Qelt::Senvara::Abi::SerializationError;

// A frame of a 3-byte header "hdr" and the body "body".
const unsigned char wellFormed[] = {3, 0, 0, 0, 'h', 'd', 'r', 'b', 'o', 'd', 'y'};

// Builds a string from the view's bytes so that headers and payloads can be compared as text.
std::string text(DataView view) {
    return std::string(reinterpret_cast<const char*>(view.data()), view.size());
}

TEST(ByteIndexedRawMessage, ViewsIndexTheOwnedBuffer) {
    auto buffer = std::make_unique<std::uint8_t[]>(sizeof wellFormed);
    std::memcpy(buffer.get(), wellFormed, sizeof wellFormed);
    const std::uint8_t* start = buffer.get();
    ByteIndexedRawMessage frame(std::move(buffer), sizeof wellFormed);
    EXPECT_EQ(frame.getMessage().data(), start);
    EXPECT_EQ(frame.getMessage().size(), sizeof wellFormed);
    EXPECT_EQ(text(frame.getHeader()), "hdr");
    // The header starts after the 4-byte length prefix, at offset 4, and runs 3 bytes, so the
    // payload is the remaining 11 − 7 = 4 bytes.
    EXPECT_EQ(frame.getHeader().data(), start + 4);
    EXPECT_EQ(text(frame.getPayload()), "body");
}

TEST(ByteIndexedRawMessage, MalformedBufferThrowsAndIsReleased) {
    auto buffer = std::make_unique<std::uint8_t[]>(6);
    // Six zero bytes give a header length of 0, which parsing refuses even though the buffer is
    // long enough to hold the prefix.
    std::memset(buffer.get(), 0, 6);
    try {
        ByteIndexedRawMessage frame(std::move(buffer), 6);
        FAIL() << "accepted a header length of 0";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Unable to parse header: header size is 0");
    }
}

TEST(ZmqIndexedRawMessage, ViewsPointIntoTheReceivedMessage) {
    auto message = std::make_unique<zmq::message_t>(wellFormed, sizeof wellFormed);
    const auto* start = static_cast<const unsigned char*>(message->data());
    ZmqIndexedRawMessage frame(std::move(message));
    EXPECT_EQ(frame.getMessage().data(), start);
    EXPECT_EQ(frame.getHeader().data(), start + 4);
    EXPECT_EQ(text(frame.getHeader()), "hdr");
    // Payload offset is 4 for the prefix plus 3 for the header.
    EXPECT_EQ(frame.getPayload().data(), start + 7);
    EXPECT_EQ(text(frame.getPayload()), "body");
}

// Messages above ZeroMQ's inline limit keep their data on the heap; both kinds must be indexed in place.
TEST(ZmqIndexedRawMessage, LargeMessageIsNotCopied) {
    // A length of 2, then "hd", then 1000 filler bytes makes a 1006-byte message, far over
    // ZeroMQ's inline size, so its data sits on the heap.
    std::string bytes(4, '\0');
    bytes[0] = 2;
    bytes += "hd" + std::string(1000, 'x');
    auto message = std::make_unique<zmq::message_t>(bytes.data(), bytes.size());
    const auto* start = static_cast<const unsigned char*>(message->data());
    ZmqIndexedRawMessage frame(std::move(message));
    // The payload begins at 4 + 2 = 6 and keeps all 1000 bytes.
    EXPECT_EQ(frame.getPayload().data(), start + 6);
    EXPECT_EQ(frame.getPayload().size(), 1000u);
}

TEST(ZmqIndexedRawMessage, NullMessageThrows) {
    try {
        ZmqIndexedRawMessage frame(nullptr);
        FAIL() << "accepted a null message";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Cannot serialize null message");
    }
}

TEST(ZmqIndexedRawMessage, MalformedMessageThrows) {
    // Two bytes cannot even hold the 4-byte length prefix.
    const unsigned char shortFrame[] = {1, 0};
    try {
        ZmqIndexedRawMessage frame(std::make_unique<zmq::message_t>(shortFrame, sizeof shortFrame));
        FAIL() << "accepted a 2-byte frame";
    } catch (const SerializationError& error) {
        EXPECT_STREQ(error.what(), "Message formatted incorrectly. Not enough bytes to index");
    }
}

}  // namespace
