#include "support/logging/SharedLog.h"

#include <log4cplus/asyncappender.h>
#include <log4cplus/fileappender.h>
#include <log4cplus/layout.h>
#include <log4cplus/config.hxx>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/logging/Log.h"
#include "support/platform/Environment.h"
#include "support/utils/FileHelper.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Senvara {
namespace {

constexpr long maximumFileSize = 2048000;
constexpr int backupFiles = 9;
constexpr unsigned asyncQueueLength = 128;
constexpr const char* shuttingDownText = "Logger is shutting down";
constexpr const char* linePattern = "%r [%i] [%t] [%p] [%D{%d %b %Y %H:%M:%S:%q}] - %m%n";

// Read by every log site without a lock, also while other threads shut the log down; trivially
// destructible, so it stays readable through the static destructors at exit.
std::atomic<bool> shuttingDown{false};

struct LogState {
    // Guards the table and the appender. Recursive: setting up a module logs through the logging module,
    // which may itself be set up on the way.
    std::recursive_mutex lock;
    std::map<std::wstring, log4cplus::Logger> modules;
    log4cplus::SharedAppenderPtr fileAppender;
    bool exitHandlerInstalled = false;
};

LogState& state() {
    static LogState instance;
    return instance;
}

void throwIfShuttingDown() {
    if (shuttingDown.load()) {
        throw std::logic_error(shuttingDownText);
    }
}

// log4cplus works on narrow (UTF-8) names; a name that is no valid Unicode still gets a logger.
log4cplus::tstring loggerName(const std::wstring& moduleName) {
    return Utils::toNarrowStringReplacingInvalid(moduleName);
}

// Without this, the process exits with events still queued in the asynchronous appenders, whose workers
// then run into log4cplus's torn-down state: the lines are lost and the process may crash.
void shutdownAtExit() {
    if (!shuttingDown.load()) {
        SharedLog::shutdown();
    }
}

}  // namespace

log4cplus::Logger SharedLog::getLogger(const std::wstring& moduleName, const std::wstring& fileName) {
    throwIfShuttingDown();
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    throwIfShuttingDown();
    if (!state().fileAppender) {
        initializeFileAppender(fileName);
    }
    if (state().modules.find(moduleName) == state().modules.end()) {
        initializeModule(moduleName);
    }
    return state().modules.at(moduleName);
}

void SharedLog::initialize() {
    initializeFileAppender(logFileName);
}

void SharedLog::initializeFileAppender(const std::wstring& fileName) {
    createRollingFileAppender(Utils::FileHelper().getDataDirectory(), fileName);
}

void SharedLog::createRollingFileAppender(const std::wstring& directory, const std::wstring& fileName) {
    throwIfShuttingDown();
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    log4cplus::initialize();
    log4cplus::SharedAppenderPtr appender(new log4cplus::RollingFileAppender(
        Utils::toNarrowStringReplacingInvalid(directory + fileName), maximumFileSize, backupFiles,
        /*immediateFlush=*/true, /*createDirs=*/false));
    appender->setName(LOG4CPLUS_TEXT("RollingFile"));
    appender->setLayout(std::make_unique<log4cplus::PatternLayout>(linePattern));
    state().fileAppender = appender;
    if (!state().exitHandlerInstalled) {
        state().exitHandlerInstalled = std::atexit(shutdownAtExit) == 0;
    }
}

void SharedLog::initializeModule(const std::wstring& moduleName) {
    throwIfShuttingDown();
    {
        std::lock_guard<std::recursive_mutex> guard(state().lock);
        if (!state().fileAppender) {
            initialize();  // a module without the file would have nowhere to write
        }
        log4cplus::Logger logger = log4cplus::Logger::getInstance(loggerName(moduleName));
        logger.setLogLevel(getLogLevelFromEnvironment());
        state().modules.emplace(moduleName, logger);
        logger.addAppender(log4cplus::SharedAppenderPtr(
            new log4cplus::AsyncAppender(state().fileAppender, asyncQueueLength)));
    }
    SENVARA_LOG_DEBUG(loggingLogModule, "Logging initialized for module: " << moduleName);
}

log4cplus::LogLevel SharedLog::getLogLevelFromEnvironment() {
    static const log4cplus::LogLevel levels[] = {log4cplus::TRACE_LOG_LEVEL, log4cplus::DEBUG_LOG_LEVEL,
                                                 log4cplus::INFO_LOG_LEVEL,  log4cplus::WARN_LOG_LEVEL,
                                                 log4cplus::ERROR_LOG_LEVEL, log4cplus::FATAL_LOG_LEVEL};
    const auto text = Qelt::Utils::Platform::readEnvironment("SENVARA_LOG_LEVEL");
    if (!text) {
        return log4cplus::INFO_LOG_LEVEL;
    }
    // Leading blanks and a sign are allowed and the leading digits count; no digits at all (an empty
    // text too) read as 0.
    // A number out of range is some other number, not a wrapped one.
    errno = 0;
    const long value = std::strtol(text->c_str(), nullptr, 10);
    if (errno == ERANGE || value < 0 || value >= static_cast<long>(std::size(levels))) {
        return log4cplus::INFO_LOG_LEVEL;
    }
    return levels[value];
}

bool SharedLog::isShuttingDown() {
    return shuttingDown.load();
}

void SharedLog::shutdown() {
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    shuttingDown.store(true);
    for (auto& [name, logger] : state().modules) {
        // Closing an asynchronous appender writes out what its queue still holds and ends its worker.
        for (auto& appender : logger.getAllAppenders()) {
            appender->close();
        }
        logger.removeAllAppenders();
    }
    log4cplus::threadCleanup();
    log4cplus::deinitialize();
}

void initializeSharedLog() {
    SharedLog::initialize();
}

void shutdownSharedLog() {
    SharedLog::shutdown();
}

void LogText::appendUtf8(std::string_view text) {
    stream_ << Utils::toWideStringReplacingInvalid(std::string(text));
}

namespace detail {

std::optional<log4cplus::Logger> loggerForSite(const wchar_t* moduleName, log4cplus::LogLevel level) {
    if (SharedLog::isShuttingDown()) {
        return std::nullopt;
    }
    try {
        log4cplus::Logger logger = SharedLog::getLogger(moduleName, logFileName);
        if (!logger.isEnabledFor(level)) {
            return std::nullopt;
        }
        return logger;
    } catch (const std::logic_error&) {
        return std::nullopt;  // shutdown began between the test above and getLogger
    }
}

void writeLogLine(const log4cplus::Logger& logger, log4cplus::LogLevel level, const LogText& text,
                  const char* file, int line, const char* function) {
    logger.forcedLog(level, Utils::toNarrowStringReplacingInvalid(text.str()), file, line, function);
}

}  // namespace detail
}  // namespace Qelt::Senvara
