#pragma once

#include <chrono>
#include <iostream>

namespace Qelt::Utils {

// A stopwatch over the steady clock. Both marks sit at the clock's zero point until start.
class Timer {
public:
    void start();
    void stop();
    // stop minus start, truncated to whole milliseconds.
    std::chrono::milliseconds elapsedMilliseconds() const;
    // now minus start, truncated to whole milliseconds.
    std::chrono::milliseconds millisecondsSinceStart() const;
    // The elapsed time in seconds and in milliseconds.
    void print(std::ostream& out = std::cout) const;

private:
    std::chrono::steady_clock::time_point start_{};
    std::chrono::steady_clock::time_point stop_{};
};

}  // namespace Qelt::Utils
