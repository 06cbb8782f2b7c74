#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace Qelt::Senvara::Bench {

// The stand-in runtime (standin/runtime) as a child process of the benchmark: started with the given
// options, its standard output in a file of the benchmark's folder; the port line it prints is waited
// for (at most 10 s). The destructor stops it (SIGTERM, then SIGKILL) and reaps it.
class StandinProcess {
public:
    // portLine is the text before the port number: "listening on port " or "raw stream on port ".
    // cores: the cores it may run on (empty: those of the calling thread).
    // Throws std::runtime_error when the program cannot start or prints no port in time.
    StandinProcess(const std::string& program, const std::vector<std::string>& options,
                   const std::string& folder, const std::string& portLine, const std::vector<int>& cores);
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;
    ~StandinProcess();

    int port() const { return port_; }

private:
    pid_t child_ = -1;
    int port_ = 0;
};

}  // namespace Qelt::Senvara::Bench
