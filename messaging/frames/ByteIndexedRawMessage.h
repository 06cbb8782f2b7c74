#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::MessagingSystem {

// A frame over a byte buffer that the frame writer filled.
class ByteIndexedRawMessage final : public IIndexedRawMessage {
public:
    // Takes the buffer over and checks the frame; a malformed frame throws SerializationError
    // and the buffer is released.
    ByteIndexedRawMessage(std::unique_ptr<std::uint8_t[]> buffer, std::size_t size);

    DataView getMessage() const override { return message_; }
    DataView getHeader() const override { return header_; }
    DataView getPayload() const override { return payload_; }

private:
    std::unique_ptr<std::uint8_t[]> buffer_;
    DataView message_;
    DataView header_;
    DataView payload_;
};

}  // namespace Qelt::Senvara::MessagingSystem
