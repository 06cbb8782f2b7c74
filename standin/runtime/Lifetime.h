#pragma once

#include <zmq.h>

#include <chrono>

namespace Qelt::Senvara::Standin {

// Thrown out of any wait once SIGTERM or SIGINT arrived.
struct StopRequested {};
// Thrown out of any wait once the program's own lifetime bound has passed.
struct LifetimeReached {};

// The program's bound on its own life. Every wait goes through it, so the program always ends by
// itself: on a stop signal (exit 0) or at the end of its lifetime (exit 3).
class Lifetime {
public:
    explicit Lifetime(std::chrono::milliseconds bound);

    // SIGTERM and SIGINT request a stop; a blocked poll notices within one slice.
    static void installSignalHandlers();

    std::chrono::milliseconds bound() const { return bound_; }

    // Throws StopRequested or LifetimeReached when the program must end now.
    void check() const;

    // zmq_poll for at most `timeout` (negative: until an event), in short slices that notice a stop
    // and the end of the lifetime. Returns the number of ready items, 0 when the time-out passed.
    int poll(zmq_pollitem_t* items, int count, std::chrono::milliseconds timeout) const;

    // Waits without any event until the program must end (for the silent replies).
    [[noreturn]] void waitForEnd() const;

private:
    std::chrono::milliseconds bound_;
    std::chrono::steady_clock::time_point end_;
};

}  // namespace Qelt::Senvara::Standin
