#pragma once

#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "support/logging/Log.h"

namespace Qelt::Testing {

// Records what one log module writes while the capture lives; the lines still go to the log file too.
class LogCapture {
public:
    struct Line {
        log4cplus::LogLevel level;
        std::string message;

        bool operator==(const Line& other) const { return level == other.level && message == other.message; }
    };

    explicit LogCapture(const wchar_t* moduleName = Senvara::abiLogModule)
        : appender_(new Recorder), logger_(Senvara::SharedLog::getLogger(moduleName, Senvara::logFileName)) {
        logger_.addAppender(appender_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { logger_.removeAppender(appender_); }

    std::vector<Line> lines() const { return static_cast<Recorder&>(*appender_).lines(); }

    // The messages logged at the level, in order.
    std::vector<std::string> messagesAt(log4cplus::LogLevel level) const {
        std::vector<std::string> messages;
        for (const Line& line : lines()) {
            if (line.level == level) {
                messages.push_back(line.message);
            }
        }
        return messages;
    }
    std::vector<std::string> errors() const { return messagesAt(log4cplus::ERROR_LOG_LEVEL); }
    std::vector<std::string> infos() const { return messagesAt(log4cplus::INFO_LOG_LEVEL); }

    // Whether the module writes lines of the level at all (SENVARA_LOG_LEVEL may turn it off).
    bool isEnabledFor(log4cplus::LogLevel level) const { return logger_.isEnabledFor(level); }

private:
    class Recorder : public log4cplus::Appender {
    public:
        ~Recorder() override { destructorImpl(); }
        void close() override {}
        std::vector<Line> lines() const {
            std::lock_guard<std::mutex> guard(lock_);
            return lines_;
        }

    protected:
        void append(const log4cplus::spi::InternalLoggingEvent& event) override {
            std::lock_guard<std::mutex> guard(lock_);
            lines_.push_back({event.getLogLevel(), event.getMessage()});
        }

    private:
        mutable std::mutex lock_;  // guards lines_; other threads log too
        std::vector<Line> lines_;
    };

    log4cplus::SharedAppenderPtr appender_;
    log4cplus::Logger logger_;
};

inline std::ostream& operator<<(std::ostream& out, const LogCapture::Line& line) {
    return out << line.level << " " << line.message;
}

}  // namespace Qelt::Testing
