/*
 * Checks Timer: elapsedMilliseconds reads zero until stop and is then fixed, while
 * millisecondsSinceStart keeps counting. print writes seconds, milliseconds and a total line.
 */
#include "support/utils/Timer.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

namespace Qelt::Utils {
namespace {
using namespace std::chrono_literals;

TEST(TimerTest, ElapsedStaysZeroUntilStop) {
    Timer timer;
    EXPECT_EQ(0ms, timer.elapsedMilliseconds());
    timer.start();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(0ms, timer.elapsedMilliseconds());
    EXPECT_GE(timer.millisecondsSinceStart(), 20ms);
    timer.stop();
    const auto elapsed = timer.elapsedMilliseconds();
    EXPECT_GE(elapsed, 20ms);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(elapsed, timer.elapsedMilliseconds()) << "fixed once stopped";
    EXPECT_GT(timer.millisecondsSinceStart(), elapsed);
}

TEST(TimerTest, PrintsSecondsAndMilliseconds) {
    Timer timer;
    timer.start();
    std::this_thread::sleep_for(15ms);
    timer.stop();
    std::ostringstream out;
    timer.print(out);
    std::smatch parts;
    const std::string text = out.str();
    // The seconds group allows a decimal point or exponent form. The millisecond figure and the
    // total must agree.
    ASSERT_TRUE(std::regex_match(
        text, parts, std::regex(R"(([0-9.e-]+)s\n(\d+)ms\n\nTotal elapsed time: (\d+) msec\n\n)")))
        << text;
    EXPECT_EQ(parts[2], parts[3]);
    EXPECT_GE(std::stoll(parts[2]), 15);
    // Seconds times 1000, truncated, must equal the millisecond figure; for example, 0.017 s gives
    // 17.
    EXPECT_EQ(std::stoll(parts[2]), static_cast<long long>(std::stof(parts[1]) * 1000));
}

}  // namespace
}  // namespace Qelt::Utils
