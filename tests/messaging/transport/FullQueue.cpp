#include "tests/messaging/transport/FullQueue.h"

#include <thread>

namespace Qelt::Testing {

namespace {

// Refusals in a row, this far apart, that count as a queue that stays full.
constexpr int quietTries = 4;
constexpr std::chrono::milliseconds quietGap{25};

}  // namespace

void keepReceiveQueueSmall(PeerSocket& peer) {
    peer.socket().set(zmq::sockopt::rcvhwm, 1);
    peer.socket().set(zmq::sockopt::rcvbuf, 4096);
}

bool fillUntilRefused(const std::function<bool()>& sendOne, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int refusals = 0;
    while (refusals < quietTries) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (sendOne()) {
            refusals = 0;
            continue;
        }
        ++refusals;
        std::this_thread::sleep_for(quietGap);
    }
    return true;
}

}  // namespace Qelt::Testing
