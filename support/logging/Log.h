#pragma once

// Log sites of every layer.
//
//   #include "support/logging/Log.h"
//   SENVARA_LOG_ERROR(Qelt::Senvara::abiLogModule, "bind failed on " << uri << ": " << error.what());
//   SENVARA_LOG_TRACE(Qelt::Senvara::clientLogModule, L"polled " << count << L" frames");
//
// A site writes nothing once the log is shutting down and builds its message only when the module's level
// is enabled. The message is streamed like an ostream: narrow texts (std::string, const char*) are taken
// as UTF-8, wide texts as they are, and a value with only a narrow operator<< is printed through it. The
// line carries the calling function's signature, the source file and the line number. The serialization,
// transport and configuration code log as abiLogModule, the client library as clientLogModule.
// The file is "senvara.log" in the data directory, which tests move away from the real folders with
// Qelt::Utils::Platform::overrideKnownFolders ("support/platform/KnownFolders.h") before anything logs.

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "support/logging/SharedLog.h"

namespace Qelt::Senvara {

// Module names and the one log file.
inline constexpr wchar_t abiLogModule[] = L"SenvaraAbi";
inline constexpr wchar_t clientLogModule[] = L"SenvaraClient";
inline constexpr wchar_t loggingLogModule[] = L"SenvaraLogging";
inline constexpr wchar_t logFileName[] = L"senvara.log";

// The text of one log line, built in a wide stream.
class LogText {
public:
    template <typename T>
    LogText& operator<<(const T& value) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            appendUtf8(std::string_view(value));
        } else if constexpr (isWideStreamable<T>(0)) {
            stream_ << value;
        } else {
            std::ostringstream narrow;
            narrow << value;
            appendUtf8(narrow.str());
        }
        return *this;
    }
    LogText& operator<<(std::wostream& (*manipulator)(std::wostream&)) {
        stream_ << manipulator;
        return *this;
    }

    std::wstring str() const { return stream_.str(); }

private:
    template <typename T>
    static constexpr auto isWideStreamable(int)
        -> decltype(std::declval<std::wostream&>() << std::declval<const T&>(), bool()) {
        return true;
    }
    template <typename T>
    static constexpr bool isWideStreamable(long) {
        return false;
    }
    // Malformed UTF-8 is kept readable rather than lost.
    void appendUtf8(std::string_view text);

    std::wostringstream stream_;
};

namespace detail {

// The module's logger when a line at this level is to be written: not shutting down, level enabled.
// After the first call for a module name the answer takes no lock and allocates nothing.
const log4cplus::Logger* loggerForSite(const wchar_t* moduleName, log4cplus::LogLevel level);

// Writes the line unless the log has begun to shut down; shutdown waits for lines being written.
void writeLogLine(const log4cplus::Logger& logger, log4cplus::LogLevel level, const LogText& text,
                  const char* file, int line, const char* function);

}  // namespace detail
}  // namespace Qelt::Senvara

#define SENVARA_LOG(module, level, message)                                                          \
    do {                                                                                             \
        if (const auto* senvaraLogger_ = ::Qelt::Senvara::detail::loggerForSite(module, level)) {    \
            ::Qelt::Senvara::LogText senvaraLogText_;                                                \
            senvaraLogText_ << message;                                                              \
            ::Qelt::Senvara::detail::writeLogLine(*senvaraLogger_, level, senvaraLogText_, __FILE__, \
                                                  __LINE__, LOG4CPLUS_MACRO_FUNCTION());             \
        }                                                                                            \
    } while (false)

#define SENVARA_LOG_TRACE(module, message) SENVARA_LOG(module, ::log4cplus::TRACE_LOG_LEVEL, message)
#define SENVARA_LOG_DEBUG(module, message) SENVARA_LOG(module, ::log4cplus::DEBUG_LOG_LEVEL, message)
#define SENVARA_LOG_INFO(module, message) SENVARA_LOG(module, ::log4cplus::INFO_LOG_LEVEL, message)
#define SENVARA_LOG_WARN(module, message) SENVARA_LOG(module, ::log4cplus::WARN_LOG_LEVEL, message)
#define SENVARA_LOG_ERROR(module, message) SENVARA_LOG(module, ::log4cplus::ERROR_LOG_LEVEL, message)
