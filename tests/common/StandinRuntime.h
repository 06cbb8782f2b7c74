#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/TemporaryDirectory.h"

namespace Qelt::Testing {

// How the stand-in runtime ended.
struct StandinExit {
    bool exited = false;  // through exit: exitStatus holds its status
    int exitStatus = -1;  // 0 served (or stopped), 1 bad options, 2 a check of the client failed, 3 lifetime
    int signal = 0;       // the signal that ended it otherwise (only when it had to be killed)
    std::string output;   // its standard output: one event per line
    std::string errors;   // its standard error: the reason of a failure
};

// The stand-in runtime program (standin/runtime, see its --help) as a child process of one test. The
// constructor starts it with the given options and waits, bounded, for its "listening on port N" line;
// the destructor stops it (SIGTERM, then SIGKILL), so a test never leaves it behind and never hangs.
// Its output goes to files, read on demand, so it can never block on a full pipe.
class StandinRuntime {
public:
    // Throws std::runtime_error (with the program's standard error) when the port does not appear
    // within startBound.
    explicit StandinRuntime(const std::vector<std::string>& options,
                            std::chrono::milliseconds startBound = std::chrono::seconds(10));
    StandinRuntime(const StandinRuntime&) = delete;
    StandinRuntime& operator=(const StandinRuntime&) = delete;
    ~StandinRuntime();

    // The session port it listens on.
    std::uint16_t port() const { return port_; }

    // Its standard output and standard error so far.
    std::string output() const;
    std::string errors() const;

    // Waits until a line of its standard output equals `line`, at most `bound`.
    bool waitForLine(const std::string& line, std::chrono::milliseconds bound) const;
    // Waits until a line of its standard output begins with `prefix`, at most `bound`; returns that
    // line, or an empty text when none came.
    std::string waitForLineStartingWith(const std::string& prefix, std::chrono::milliseconds bound) const;

    // Waits at most `bound` for it to end by itself, then stops it; returns how it ended. Later calls
    // return the same result.
    const StandinExit& finish(std::chrono::milliseconds bound = std::chrono::seconds(10));
    // Stops it now: SIGTERM, and SIGKILL when it has not ended 5 s later.
    const StandinExit& stop();

    // The program's path, set by the build.
    static std::string programPath();

private:
    bool reap(bool block);

    TemporaryDirectory folder_;
    pid_t child_ = -1;
    std::uint16_t port_ = 0;
    bool ended_ = false;
    StandinExit exit_;
};

// The lines of an output text.
std::vector<std::string> linesOf(const std::string& text);

}  // namespace Qelt::Testing
