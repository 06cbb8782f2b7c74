#pragma once

#include "messaging/frames/RawMessageUtilities.h"

namespace Qelt::Senvara::MessagingSystem {

// A frame that owns its bytes and exposes them as three views: the whole frame, the header and
// the payload. Immutable once built; the views live as long as the frame.
class IIndexedRawMessage {
public:
    virtual ~IIndexedRawMessage() = default;

    virtual DataView getMessage() const = 0;
    virtual DataView getHeader() const = 0;
    virtual DataView getPayload() const = 0;
};

}  // namespace Qelt::Senvara::MessagingSystem
