#pragma once

#include <log4cplus/logger.h>

#include <string>

// The logging facade of the whole system: one log4cplus logger per module, each writing through an
// asynchronous appender of its own into one rolling file in the data directory. Log sites use the
// macros of "support/logging/Log.h" rather than this class.
namespace Qelt::Senvara {

class SharedLog {
public:
    // The module's logger, creating the shared file appender and the module on first use. Throws
    // std::logic_error "Logger is shutting down" after shutdown. The file name of later calls is ignored.
    static log4cplus::Logger getLogger(const std::wstring& moduleName, const std::wstring& fileName);

    // Creates the shared file appender on "senvara.log", as the first getLogger would.
    static void initialize();
    // Creates the shared file appender on the file in the data directory.
    static void initializeFileAppender(const std::wstring& fileName);
    // The same in the given directory, which ends in "/"; modules set up afterwards write to this one.
    static void createRollingFileAppender(const std::wstring& directory, const std::wstring& fileName);
    // Creates the module's logger at the environment's level, with an asynchronous appender of its own
    // onto the shared file (created first when missing).
    static void initializeModule(const std::wstring& moduleName);

    // The level that SENVARA_LOG_LEVEL selects: 0 to 5 are TRACE to FATAL; unset or any other number is INFO.
    static log4cplus::LogLevel getLogLevelFromEnvironment();

    static bool isShuttingDown();
    // Drains and detaches every module's appender and shuts log4cplus down; there is no way back.
    // Runs by itself at process exit once the log has been used.
    static void shutdown();
};

void initializeSharedLog();
void shutdownSharedLog();

}  // namespace Qelt::Senvara
