#include "standin/runtime/Lifetime.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <string>

namespace Qelt::Senvara::Standin {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

void onStopSignal(int) {
    stopSignal = 1;
}

// How long one poll may block before the stop flag and the lifetime are looked at again.
constexpr std::chrono::milliseconds pollSlice{50};

}  // namespace

Lifetime::Lifetime(std::chrono::milliseconds bound)
    : bound_(bound), end_(std::chrono::steady_clock::now() + bound) {}

void Lifetime::installSignalHandlers() {
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);
}

void Lifetime::check() const {
    if (stopSignal != 0) {
        throw StopRequested{};
    }
    if (std::chrono::steady_clock::now() >= end_) {
        throw LifetimeReached{};
    }
}

int Lifetime::poll(zmq_pollitem_t* items, int count, std::chrono::milliseconds timeout) const {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        check();
        const auto now = std::chrono::steady_clock::now();
        // One millisecond is added because the cast truncates: with 0.4 ms left the slice is 1 ms,
        // after which check sees the end has passed.
        auto slice = std::min(pollSlice, std::chrono::duration_cast<std::chrono::milliseconds>(end_ - now) +
                                             std::chrono::milliseconds(1));
        if (timeout.count() >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(start + timeout - now);
            if (left.count() <= 0) {
                // Timeout used up: one last poll without waiting, returning 1 instead of the count
                // when anything is ready.
                return zmq_poll(items, count, 0) > 0 ? 1 : 0;
            }
            slice = std::min(slice, left);
        }
        const int ready = zmq_poll(items, count, static_cast<long>(slice.count()));
        if (ready > 0) {
            return ready;
        }
        // EINTR polls again; if the signal was a stop signal, the next check throws.
        if (ready < 0 && zmq_errno() != EINTR) {
            throw std::runtime_error(std::string("poll failed: ") + zmq_strerror(zmq_errno()));
        }
    }
}

void Lifetime::waitForEnd() const {
    for (;;) {
        // Returns only through an exception thrown by check.
        poll(nullptr, 0, std::chrono::milliseconds(-1));
    }
}

}  // namespace Qelt::Senvara::Standin
