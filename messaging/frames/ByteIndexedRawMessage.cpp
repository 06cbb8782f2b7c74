/*
 * Owns one frame in a byte buffer and splits it into views in the constructor.
 */
#include "messaging/frames/ByteIndexedRawMessage.h"

#include <utility>

namespace Qelt::Senvara::MessagingSystem {

// message_ can point into buffer_ because buffer_ is declared, and so initialized, first.
ByteIndexedRawMessage::ByteIndexedRawMessage(std::unique_ptr<std::uint8_t[]> buffer, std::size_t size)
    : buffer_(std::move(buffer)), message_(buffer_.get(), size) {
    const RawMessageUtilities::MessageDataViews views = RawMessageUtilities::parseDataViews(message_);
    header_ = views.header;
    payload_ = views.payload;
}

}  // namespace Qelt::Senvara::MessagingSystem
