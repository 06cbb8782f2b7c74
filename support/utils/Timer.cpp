/*
 * Records start and stop instants on the steady clock and reports their difference. start resets
 * both marks, so elapsedMilliseconds is 0 until stop is called.
 */
#include "support/utils/Timer.h"

namespace Qelt::Utils {

void Timer::start() {
    start_ = stop_ = std::chrono::steady_clock::now();
}

void Timer::stop() {
    stop_ = std::chrono::steady_clock::now();
}

std::chrono::milliseconds Timer::elapsedMilliseconds() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(stop_ - start_);
}

std::chrono::milliseconds Timer::millisecondsSinceStart() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
}

void Timer::print(std::ostream& out) const {
    const float seconds = std::chrono::duration<float>(stop_ - start_).count();
    // Milliseconds are derived from the float seconds and truncated, so 1.2345 s prints as 1234
    // ms.
    const auto milliseconds = static_cast<long long>(seconds * 1000);
    out << seconds << "s\n"
        << milliseconds << "ms\n"
        << "\nTotal elapsed time: " << milliseconds << " msec\n"
        << std::endl;
}

}  // namespace Qelt::Utils
