/*
 * Attaches a recording appender to the shared ABI logger for as long as a LogCapture lives, so
 * tests can assert on the level and text of each logged line. Recorder stores lines under a mutex,
 * and lines() copies them out. errors() builds the list a test should expect at ERROR, depending
 * on whether that level is enabled.
 */
#pragma once

#include <log4cplus/appender.h>
#include <log4cplus/spi/loggingevent.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/logging/Log.h"

namespace Qelt::Testing {

// Records what the serialization and transport code logs while it is alive, beside the log file.
class LogCapture {
public:
    struct Line {
        log4cplus::LogLevel level;
        std::string text;

        bool operator==(const Line& other) const { return level == other.level && text == other.text; }
    };

    // Adding the appender here and removing it in the destructor ties the recording to the
    // object's scope. Copying is deleted so one appender is never removed twice.
    LogCapture()
        : logger_(Senvara::SharedLog::getLogger(Senvara::abiLogModule, Senvara::logFileName)),
          appender_(new Recorder()) {
        logger_.addAppender(appender_);
    }
    ~LogCapture() { logger_.removeAppender(appender_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy taken under the recorder's lock, so a caller can inspect it while other
    // threads keep logging.
    std::vector<Line> lines() const { return static_cast<Recorder&>(*appender_).lines(); }

    // The lines a site writes at ERROR: the given ones, or none when the level is not enabled.
    std::vector<Line> errors(std::vector<std::string> texts) const {
        std::vector<Line> expected;
        // When ERROR is disabled the logging site writes nothing, so the expected list stays empty
        // and tests pass at any configured level.
        if (logger_.isEnabledFor(log4cplus::ERROR_LOG_LEVEL)) {
            for (std::string& text : texts) {
                expected.push_back(Line{log4cplus::ERROR_LOG_LEVEL, std::move(text)});
            }
        }
        return expected;
    }

private:
    class Recorder final : public log4cplus::Appender {
    public:
        // log4cplus expects derived appenders to call destructorImpl from their own destructor.
        ~Recorder() override { destructorImpl(); }
        void close() override {}

        std::vector<Line> lines() const {
            // The mutex keeps this copy from racing with append on a thread that is logging.
            std::lock_guard<std::mutex> lock(mutex_);
            return lines_;
        }

    protected:
        void append(const log4cplus::spi::InternalLoggingEvent& event) override {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(Line{event.getLogLevel(), event.getMessage()});
        }

    private:
        mutable std::mutex mutex_;
        std::vector<Line> lines_;
    };

    log4cplus::Logger logger_;
    log4cplus::SharedAppenderPtr appender_;
};

// Lets gtest print a Line when an expectation on captured lines fails.
inline std::ostream& operator<<(std::ostream& out, const LogCapture::Line& line) {
    return out << line.level << " " << line.text;
}

}  // namespace Qelt::Testing
