#pragma once

#include <cstddef>
#include <cstdint>

#include "support/utils/DataView.h"

namespace Qelt::Senvara::MessagingSystem {

using DataView = Qelt::Utils::DataView<unsigned char>;

// Reading and writing the frame layout: a 32-bit little-endian header length, the header, the body.
namespace RawMessageUtilities {

// The three views of one frame; they point into the frame's own bytes.
struct MessageDataViews {
    DataView message;
    DataView header;
    DataView payload;
};

// Stores value in the first four bytes of buffer, least significant byte first.
void writeInt32(std::uint8_t* buffer, std::int32_t value);

// Reads four little-endian bytes at offset as a signed 32-bit value.
std::int32_t readInt32(DataView view, std::size_t offset);

// Checks a frame and splits it into its whole-frame, header and payload views. This is the one
// place where the reading side checks the frame layout.
MessageDataViews parseDataViews(const DataView frame);

}  // namespace RawMessageUtilities
}  // namespace Qelt::Senvara::MessagingSystem
