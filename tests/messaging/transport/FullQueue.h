#pragma once

#include <chrono>
#include <functional>

#include "tests/messaging/transport/TransportTestSupport.h"

// A sender whose peer stopped reading: its queue fills and its sends are refused.
namespace Qelt::Testing {

// Lets the peer take at most one frame and a few kilobytes before it reads, so that a peer that does not
// read soon leaves its sender with a full queue. Call it before the peer binds.
void keepReceiveQueueSmall(PeerSocket& peer);

// Sends frames until the sender refuses them for good. After the first refusal ZeroMQ's I/O thread may
// still move queued frames on into the kernel's buffers, so the queue counts as full only when every try
// within a quiet spell is refused too. False when it does not fill within the bound.
bool fillUntilRefused(const std::function<bool()>& sendOne, std::chrono::milliseconds bound = 20000ms);

}  // namespace Qelt::Testing
