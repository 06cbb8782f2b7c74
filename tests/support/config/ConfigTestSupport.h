#pragma once

#include <gtest/gtest.h>
#include <json/reader.h>
#include <log4cplus/appender.h>
#include <log4cplus/logger.h>
#include <log4cplus/spi/loggingevent.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Testing {

// The folder that stands in for the data directory of the whole test program (see ConfigTestMain.cpp).
const std::filesystem::path& dataFolder();

// Points the data directory at the test program's folder again.
void restoreDataFolder();

// Records what the configuration code logs while it lives.
class LogCapture {
public:
    struct Line {
        log4cplus::LogLevel level;
        std::string message;
    };

    LogCapture()
        : appender_(new Recorder),
          logger_(
              Qelt::Senvara::SharedLog::getLogger(Qelt::Senvara::abiLogModule, Qelt::Senvara::logFileName)) {
        logger_.addAppender(appender_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { logger_.removeAppender(appender_); }

    std::vector<Line> lines() const { return static_cast<Recorder&>(*appender_).lines(); }

    // The messages logged at the level, in order.
    std::vector<std::string> at(log4cplus::LogLevel level) const {
        std::vector<std::string> messages;
        for (const Line& line : lines()) {
            if (line.level == level) {
                messages.push_back(line.message);
            }
        }
        return messages;
    }
    std::vector<std::string> errors() const { return at(log4cplus::ERROR_LOG_LEVEL); }
    std::vector<std::string> infos() const { return at(log4cplus::INFO_LOG_LEVEL); }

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
        mutable std::mutex lock_;  // guards lines_; the watch thread logs too
        std::vector<Line> lines_;
    };

    log4cplus::SharedAppenderPtr appender_;
    log4cplus::Logger logger_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline Json::Value parseJson(const std::string& text) {
    Json::Value value;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Runs the statement and checks that it raises ConfigurationError with the code and text.
template <typename Statement>
void expectConfigurationError(Statement statement, std::uint8_t code, const std::string& text) {
    try {
        statement();
        ADD_FAILURE() << "no ConfigurationError; expected code " << int(code) << " \"" << text << "\"";
    } catch (const Qelt::Senvara::Abi::ConfigurationError& error) {
        EXPECT_EQ(code, error.code());
        EXPECT_EQ(text, error.what());
    }
}

}  // namespace Qelt::Testing
