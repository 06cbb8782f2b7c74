#include "bench/e2e/StandinProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Qelt::Senvara::Bench {

namespace {

// Whether the child has ended (and was reaped) within the bound.
bool reapedWithin(pid_t child, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        // WNOHANG returns at once; only a return equal to the child's id means it ended and is now
        // reaped.
        if (waitpid(child, &status, WNOHANG) == child) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The child takes the spawning thread's cores from its first instruction on (its threads too): the
// calling thread moves to `cores` for the spawn and back afterwards.
class SpawnCores {
public:
    explicit SpawnCores(const std::vector<int>& cores) : changed_(!cores.empty()) {
        if (!changed_) {
            return;
        }
        // The calling thread's own cores are saved here so the destructor can put them back.
        sched_getaffinity(0, sizeof own_, &own_);
        cpu_set_t wanted;
        CPU_ZERO(&wanted);
        for (const int core : cores) {
            CPU_SET(core, &wanted);
        }
        if (sched_setaffinity(0, sizeof wanted, &wanted) != 0) {
            throw std::runtime_error("cannot run the stand-in runtime on the cores chosen for it");
        }
    }
    SpawnCores(const SpawnCores&) = delete;
    SpawnCores& operator=(const SpawnCores&) = delete;
    ~SpawnCores() {
        if (changed_) {
            sched_setaffinity(0, sizeof own_, &own_);
        }
    }

private:
    bool changed_;
    cpu_set_t own_{};
};

int portFrom(const std::string& file, const std::string& portLine) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A line matches when it begins with portLine, and the rest is read as the port, e.g. "raw
        // stream on port 5555" gives 5555; 0 means no such line yet.
        if (line.compare(0, portLine.size(), portLine) == 0) {
            return std::stoi(line.substr(portLine.size()));
        }
    }
    return 0;
}

}  // namespace

StandinProcess::StandinProcess(const std::string& program, const std::vector<std::string>& options,
                               const std::string& folder, const std::string& portLine,
                               const std::vector<int>& cores) {
    // Numbers each spawn's output file, standin-1.out, standin-2.out and so on, so one run never
    // overwrites another's output.
    static int started = 0;
    const std::string output = folder + "/standin-" + std::to_string(++started) + ".out";
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // argv points into the strings of arguments, so arguments must stay unchanged until
    // posix_spawn returns.
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int error = 0;
    {
        // The block ends right after the spawn, so this thread is back on its own cores at once.
        const SpawnCores spawnCores(cores);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (output + ".err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        error = posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
    }
    if (error != 0) {
        child_ = -1;
        throw std::runtime_error("cannot start " + program);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((port_ = portFrom(output, portLine)) == 0) {
        // With a 10 ms bound, each pass waits about 10 ms, which paces the rereading of the file.
        if (reapedWithin(child_, std::chrono::milliseconds(10))) {
            throw std::runtime_error("the stand-in runtime ended before it printed a port; see " + output +
                                     ".err");
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            throw std::runtime_error("the stand-in runtime printed no port within 10 s");
        }
    }
}

StandinProcess::~StandinProcess() {
    if (child_ <= 0) {
        return;
    }
    // SIGTERM lets the child stop on its own; a blocking waitpid after SIGKILL makes sure it is
    // reaped.
    kill(child_, SIGTERM);
    if (!reapedWithin(child_, std::chrono::seconds(5))) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

}  // namespace Qelt::Senvara::Bench
