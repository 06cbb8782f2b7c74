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
#include <thread>
#include <utility>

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
// Lines being handed to log4cplus; shutdown waits for them after raising shuttingDown, and a writer
// raises this before it looks at shuttingDown, so no line is written once shutdown goes on.
std::atomic<unsigned> linesInFlight{0};

// A module's logger and the level set on it, which log sites compare without a lock.
struct ModuleLog {
    explicit ModuleLog(log4cplus::Logger logger) : logger(std::move(logger)) {}

    log4cplus::Logger logger;
    std::atomic<log4cplus::LogLevel> level{log4cplus::NOT_SET_LOG_LEVEL};
};

// Modules as log sites name them, by the address of the name: filled in order under the state's lock,
// read without it. Names beyond the table are looked up under the lock.
struct KnownSite {
    std::atomic<const wchar_t*> name{nullptr};
    std::atomic<ModuleLog*> module{nullptr};
};
constexpr std::size_t knownSiteCount = 16;
KnownSite knownSites[knownSiteCount];

struct LogState {
    // Guards the table, the appender and the filling of knownSites. Recursive: setting up a module logs
    // through the logging module, which may itself be set up on the way.
    std::recursive_mutex lock;
    // Entries are never removed: log sites keep pointers to them.
    std::map<std::wstring, std::unique_ptr<ModuleLog>> modules;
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
    return state().modules.at(moduleName)->logger;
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
        const log4cplus::LogLevel level = getLogLevelFromEnvironment();
        logger.setLogLevel(level);
        auto& module = state().modules[moduleName];
        if (!module) {
            module = std::make_unique<ModuleLog>(logger);
        }
        module->level.store(level);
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
    // Lines already being written finish first; their appenders' workers still run and drain them.
    while (linesInFlight.load() != 0) {
        std::this_thread::yield();
    }
    for (auto& [name, module] : state().modules) {
        // Closing an asynchronous appender writes out what its queue still holds and ends its worker.
        for (auto& appender : module->logger.getAllAppenders()) {
            appender->close();
        }
        module->logger.removeAllAppenders();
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

namespace {

ModuleLog* knownModule(const wchar_t* moduleName) {
    for (KnownSite& site : knownSites) {
        const wchar_t* name = site.name.load(std::memory_order_acquire);
        if (name == moduleName) {
            return site.module.load(std::memory_order_relaxed);
        }
        if (name == nullptr) {
            break;
        }
    }
    return nullptr;
}

// The first call for a name: sets the module up and remembers it for the name's address.
ModuleLog* setUpModule(const wchar_t* moduleName) {
    try {
        SharedLog::getLogger(moduleName, logFileName);
    } catch (const std::logic_error&) {
        return nullptr;  // shutdown began meanwhile
    }
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    if (ModuleLog* known = knownModule(moduleName)) {
        return known;
    }
    ModuleLog* module = state().modules.at(moduleName).get();
    for (KnownSite& site : knownSites) {
        if (site.name.load(std::memory_order_relaxed) == nullptr) {
            site.module.store(module, std::memory_order_relaxed);
            site.name.store(moduleName, std::memory_order_release);
            break;
        }
    }
    return module;
}

// Lowers linesInFlight however the write ends.
class LineInFlight {
public:
    LineInFlight() { linesInFlight.fetch_add(1); }
    ~LineInFlight() { linesInFlight.fetch_sub(1); }
    LineInFlight(const LineInFlight&) = delete;
    LineInFlight& operator=(const LineInFlight&) = delete;
};

}  // namespace

const log4cplus::Logger* loggerForSite(const wchar_t* moduleName, log4cplus::LogLevel level) {
    if (shuttingDown.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    ModuleLog* module = knownModule(moduleName);
    if (module == nullptr) {
        module = setUpModule(moduleName);
    }
    if (module == nullptr || level < module->level.load(std::memory_order_relaxed)) {
        return nullptr;
    }
    return &module->logger;
}

void writeLogLine(const log4cplus::Logger& logger, log4cplus::LogLevel level, const LogText& text,
                  const char* file, int line, const char* function) {
    const std::string message = Utils::toNarrowStringReplacingInvalid(text.str());
    const LineInFlight inFlight;
    if (shuttingDown.load() || !logger.isEnabledFor(level)) {
        return;
    }
    logger.forcedLog(level, message, file, line, function);
}

}  // namespace detail
}  // namespace Qelt::Senvara
