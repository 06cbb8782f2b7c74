/*
 * Runs the log probe as a child process with its data folder in a temporary directory, then reads
 * the senvara.log it leaves and any numbered backups. The tests check level selection from
 * SENVARA_LOG_LEVEL, the line format, UTF-8 output, rollover, flushing at exit, concurrent first
 * use and shutdown. LogFileTest owns the temporary root: runProbe starts the child, and logFile,
 * lines and messages read what it wrote. Each run is a fresh process, so the once-only module
 * setup happens anew every time. The last test drives LogText directly, in-process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/logging/Log.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TemporaryDirectory.h"

namespace Qelt::Senvara {
namespace {
namespace fs = std::filesystem;

// Each backup must be at least this size and less than 2000 bytes over it. That leaves room for
// the one line of about 1 KB that crosses the limit.
constexpr std::uintmax_t rolloverSize = 2048000;

// Runs the log probe with its data folder in a temporary directory and reads what it wrote.
class LogFileTest : public ::testing::Test {
protected:
    // A nullopt logLevel leaves SENVARA_LOG_LEVEL unset for the child, which the Unset case relies
    // on.
    Qelt::Testing::ChildResult runProbe(const std::string& scenario,
                                        const std::optional<std::string>& logLevel = std::nullopt) {
        // The data home is moved too, for good measure.
        return Qelt::Testing::runChild({SENVARA_LOG_PROBE, root.string(), scenario},
                                       {{"SENVARA_LOG_LEVEL", logLevel}, {"XDG_DATA_HOME", root.string()}});
    }

    // The probe points both known folders at root, so the file lands here whichever folder the
    // logger picks.
    fs::path logFile(const std::string& name = "senvara.log") const {
        return root.path() / "Qelt" / "Qelt Senvara" / name;
    }

    // A missing file opens as a failed stream and yields no lines, so later checks fail on content
    // rather than throwing.
    std::vector<std::string> lines(const std::string& name = "senvara.log") const {
        std::ifstream in(logFile(name), std::ios::binary);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    // The message part of every line, after the fixed fields.
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const std::string& line : lines()) {
            // The fixed fields end with the timestamp followed by "] - ". The first such match is
            // therefore the message start even if the message contains the same text. A line
            // without it is kept whole so it still shows in failures.
            const std::size_t start = line.find("] - ");
            result.push_back(start == std::string::npos ? line : line.substr(start + 4));
        }
        return result;
    }

    bool hasMessage(const std::string& message) const {
        const auto all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

    // A child that crashed, for example during exit, fails here and reports its signal number.
    static void expectCleanExit(const Qelt::Testing::ChildResult& result) {
        EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
        EXPECT_EQ(0, result.exitStatus);
    }

    Qelt::Testing::TemporaryDirectory root;
};

struct LevelCase {
    const char* name;
    std::optional<std::string> variable;  // nullopt: unset
    const char* lowestWritten;            // the lowest level whose line reaches the file
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class LogLevelFromEnvironmentTest : public LogFileTest, public ::testing::WithParamInterface<LevelCase> {};

// order lists levels from lowest to highest. Levels at or above lowestWritten must appear and
// lower ones must not. For "none", find returns end(), so no level compares >= and all five must
// be absent.
TEST_P(LogLevelFromEnvironmentTest, SelectsTheLowestLevelWritten) {
    expectCleanExit(runProbe("levels", GetParam().variable));
    const std::vector<std::string> order = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR"};
    const auto lowest = std::find(order.begin(), order.end(), GetParam().lowestWritten);
    for (auto level = order.begin(); level != order.end(); ++level) {
        EXPECT_EQ(level >= lowest, hasMessage("level " + *level)) << *level;
    }
}

// The cases show how the variable is read. 0 to 4 select TRACE to ERROR, and 5 writes none of the
// five. 7, -1 and overflowing numbers behave as unset (INFO); that includes 4294967297, which
// would be 1 if cut to 32 bits. Non-digits and the empty string count as 0. Parsing stops at
// trailing text ("3x" gives 3) and accepts a leading blank and plus sign.
INSTANTIATE_TEST_SUITE_P(
    Values, LogLevelFromEnvironmentTest,
    ::testing::Values(LevelCase{"Unset", std::nullopt, "INFO"}, LevelCase{"Zero", "0", "TRACE"},
                      LevelCase{"One", "1", "DEBUG"}, LevelCase{"Two", "2", "INFO"},
                      LevelCase{"Three", "3", "WARN"}, LevelCase{"Four", "4", "ERROR"},
                      LevelCase{"FiveIsFatal", "5", "none"}, LevelCase{"Seven", "7", "INFO"},
                      LevelCase{"MinusOne", "-1", "INFO"}, LevelCase{"NoDigitsIsZero", "abc", "TRACE"},
                      LevelCase{"EmptyIsZero", "", "TRACE"}, LevelCase{"TrailingTextIgnored", "3x", "WARN"},
                      LevelCase{"LeadingBlankAndSign", " +4", "ERROR"},
                      LevelCase{"HugeNumber", "99999999999999999999999", "INFO"},
                      LevelCase{"WrapsToOneAsInt", "4294967297", "INFO"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first DEBUG line fixes the abi module at the default INFO, so its second debug line stays
// out even after the variable says 1. The client module first logs after the change and takes
// DEBUG.
TEST_F(LogFileTest, LevelIsFixedWhenTheModuleFirstLogs) {
    expectCleanExit(runProbe("fixed-level"));
    EXPECT_FALSE(hasMessage("abi debug before"));
    EXPECT_FALSE(hasMessage("abi debug after"));
    EXPECT_TRUE(hasMessage("client debug after"));
}

TEST_F(LogFileTest, LinesFollowThePatternAndAnnounceEachModule) {
    // At level 0 the file holds the five level lines plus two module announcements, hence 7.
    expectCleanExit(runProbe("levels", "0"));
    const std::regex pattern(
        R"(\d+ \[\d+\] \[[^\]]+\] \[(TRACE|DEBUG|INFO|WARN|ERROR)\] )"
        R"(\[\d{2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d{2}:\d{2}:\d{2}:\d{3}\] - .*)");
    const auto all = lines();
    ASSERT_EQ(7u, all.size());
    for (const std::string& line : all) {
        EXPECT_TRUE(std::regex_match(line, pattern)) << line;
    }
    // Each module writes through a queue of its own, so only the lines of one module keep their order.
    const auto text = messages();
    const auto position = [&text](const std::string& message) {
        return std::find(text.begin(), text.end(), message) - text.begin();
    };
    // position returns text.size() for an absent message. The second check therefore only asserts
    // that the abi announcement exists.
    EXPECT_LT(position("Logging initialized for module: SenvaraLogging"),
              position("Logging initialized for module: SenvaraAbi"));
    EXPECT_LT(position("Logging initialized for module: SenvaraAbi"), static_cast<long>(text.size()));
    EXPECT_LT(position("level TRACE"), position("level ERROR"));
    // Looks up that very line and checks that its level field matches its message.
    EXPECT_NE(std::string::npos, all[position("level TRACE")].find("[TRACE]"));
}

TEST_F(LogFileTest, TextIsWrittenAsUtf8) {
    expectCleanExit(runProbe("text"));
    // The wide message, including a character beyond 16 bits, must come out as UTF-8. The narrow
    // one, already UTF-8, must come out unchanged, with the numbers formatted as 42 and 2.5.
    EXPECT_TRUE(hasMessage("wide caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"));
    EXPECT_TRUE(hasMessage("narrow caf\xC3\xA9 42 2.5"));
}

TEST_F(LogFileTest, FileRollsOverKeepingNineBackups) {
    // The scenario writes 23000 lines of about 1 KB, over ten files' worth. So backups .1 to .9
    // all exist and are full, no .10 is kept, and the last line ends the current file.
    expectCleanExit(runProbe("rollover"));
    ASSERT_TRUE(fs::exists(logFile()));
    for (int backup = 1; backup <= 9; ++backup) {
        const fs::path file = logFile("senvara.log." + std::to_string(backup));
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_GE(fs::file_size(file), rolloverSize) << file;
        EXPECT_LT(fs::file_size(file), rolloverSize + 2000) << file;
    }
    EXPECT_FALSE(fs::exists(logFile("senvara.log.10")));
    EXPECT_EQ("line 22999 " + std::string(1000, 'x'), messages().back());
}

TEST_F(LogFileTest, ExitWithoutShutdownLosesNothingAndEndsCleanly) {
    // Repeated because the exit crash this guards against depends on timing. remove_all clears the
    // previous run so counts start from zero.
    for (int run = 0; run < 3; ++run) {
        fs::remove_all(root.path() / "Qelt");
        expectCleanExit(runProbe("exit"));
        const auto text = messages();
        // rfind(prefix, 0) == 0 is a starts-with test.
        const auto count = [&text](const std::string& prefix) {
            return std::count_if(text.begin(), text.end(),
                                 [&prefix](const std::string& m) { return m.rfind(prefix, 0) == 0; });
        };
        EXPECT_EQ(4000, count("abi line "));
        EXPECT_EQ(3, count("client line "));
        EXPECT_TRUE(hasMessage("abi line 3999"));
        EXPECT_TRUE(hasMessage("client line 2"));
    }
}

TEST_F(LogFileTest, TwoThreadsLoggingFirstAtOnceSetUpEachModuleOnce) {
    // Five runs because the race between the two first logs is timing-dependent. Each module
    // announcement must appear exactly once, and every line of both threads exactly once.
    for (int run = 0; run < 5; ++run) {
        fs::remove_all(root.path() / "Qelt");
        expectCleanExit(runProbe("threads", "1"));
        const auto text = messages();
        for (const char* module : {"SenvaraLogging", "SenvaraAbi", "SenvaraClient"}) {
            EXPECT_EQ(1, std::count(text.begin(), text.end(),
                                    std::string("Logging initialized for module: ") + module))
                << module;
        }
        for (const char* name : {"abi", "client"}) {
            for (int i = 0; i < 200; ++i) {
                // The inner parentheses make a std::string first, since name is a plain const
                // char*.
                EXPECT_EQ(1, std::count(text.begin(), text.end(), name + (" line " + std::to_string(i))));
            }
        }
    }
}

TEST_F(LogFileTest, NothingIsWrittenAfterShutdown) {
    const auto result = runProbe("shutdown");
    expectCleanExit(result);
    // The probe prints the logic_error text that getLogger throws after shutdown. The exact match
    // also rejects the "no exception" output.
    EXPECT_EQ("Logger is shutting down", result.output);
    EXPECT_TRUE(hasMessage("before shutdown"));
    EXPECT_FALSE(hasMessage("after shutdown"));
}

// A type with only a narrow operator<<, to check that LogText accepts it and converts its UTF-8
// output.
struct NarrowOnly {};
std::ostream& operator<<(std::ostream& out, const NarrowOnly&) {
    return out << "narrow only \xC3\xA9";
}

TEST(LogTextTest, TakesNarrowTextAsUtf8AndWideTextAsItIs) {
    LogText text;
    text << "caf\xC3\xA9" << ' ' << std::string("\xE6\x97\xA5") << L" \u00FC " << std::wstring(L"w") << ' '
         << 7 << ' ' << NarrowOnly() << ' ' << "bad \xFF";
    // Narrow text is decoded as UTF-8 and wide text is copied as is. The invalid byte 0xFF becomes
    // the replacement character U+FFFD.
    EXPECT_EQ(L"caf\u00E9 \u65E5 \u00FC w 7 narrow only \u00E9 bad \uFFFD", text.str());
}

}  // namespace
}  // namespace Qelt::Senvara
