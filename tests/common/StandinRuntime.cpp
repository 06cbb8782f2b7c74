#include "tests/common/StandinRuntime.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Qelt::Testing {
namespace {

constexpr std::chrono::milliseconds pollInterval{10};
constexpr std::chrono::seconds killBound{5};
// The constructor parses the number that follows this prefix as the port.
const std::string portLinePrefix = "listening on port ";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Polls `holds` until it is true or the bound passes.
template <typename Condition>
bool waitUntil(Condition holds, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the clock, so a condition that already holds succeeds even
    // with a zero bound.
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// The lines the program has finished writing: a line still being written is left out.
std::vector<std::string> completeLines(const std::string& text) {
    // Keeps everything up to and including the last newline: "a\nb\nc" gives a and b; text with no
    // newline gives no lines.
    return linesOf(text.substr(0, text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1));
}

}  // namespace

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    // getline also returns a last line with no newline, which is why completeLines cuts the text
    // first.
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

std::string StandinRuntime::programPath() {
    return SENVARA_STANDIN_RUNTIME_PATH;
}

StandinRuntime::StandinRuntime(const std::vector<std::string>& options,
                               std::chrono::milliseconds startBound) {
    std::vector<std::string> arguments{programPath()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    std::vector<char*> argv;
    // posix_spawn wants non-const char*; the strings in arguments must outlive the call.
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const std::string outputPath = (folder_.path() / "stdout").string();
    const std::string errorPath = (folder_.path() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The child inherits this process's environment; argv[0] is used as a path with no PATH
    // search.
    const int spawned = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // -1 makes reap() treat the child as ended, so neither stop() nor the destructor sends a
        // signal.
        child_ = -1;
        throw std::runtime_error("cannot start " + programPath());
    }
    // An empty result means no port line appeared within startBound; the child is stopped and its
    // standard error goes into the exception.
    const std::string portLine = waitForLineStartingWith(portLinePrefix, startBound);
    if (portLine.empty()) {
        const StandinExit& ended = stop();
        throw std::runtime_error("the stand-in runtime did not start listening: " + ended.errors);
    }
    // For "listening on port 40123", stoi reads 40123.
    port_ = static_cast<std::uint16_t>(std::stoi(portLine.substr(portLinePrefix.size())));
}

StandinRuntime::~StandinRuntime() {
    stop();
}

std::string StandinRuntime::output() const {
    return readFile(folder_.path() / "stdout");
}

std::string StandinRuntime::errors() const {
    return readFile(folder_.path() / "stderr");
}

bool StandinRuntime::waitForLine(const std::string& line, std::chrono::milliseconds bound) const {
    return waitUntil(
        [&] {
            // The whole file is read again on each poll, and only whole lines that match exactly
            // count.
            const auto lines = completeLines(output());
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        bound);
}

std::string StandinRuntime::waitForLineStartingWith(const std::string& prefix,
                                                    std::chrono::milliseconds bound) const {
    std::string found;
    // On time-out found stays empty, which callers treat as no match.
    waitUntil(
        [&] {
            for (const auto& candidate : completeLines(output())) {
                if (candidate.compare(0, prefix.size(), prefix) == 0) {
                    found = candidate;
                    return true;
                }
            }
            return false;
        },
        bound);
    return found;
}

bool StandinRuntime::reap(bool block) {
    if (ended_) {
        return true;
    }
    if (child_ < 0) {
        ended_ = true;
        return true;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = waitpid(child_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // 0 comes only from WNOHANG while the child still runs.
    if (done == 0) {
        return false;
    }
    // If waitpid failed for another reason, exit_ keeps its defaults, but the outputs are still
    // captured and the child counts as ended.
    if (done == child_) {
        if (WIFEXITED(status)) {
            exit_.exited = true;
            exit_.exitStatus = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            exit_.signal = WTERMSIG(status);
        }
    }
    exit_.output = output();
    exit_.errors = errors();
    ended_ = true;
    return true;
}

const StandinExit& StandinRuntime::finish(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= end) {
            return stop();
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return exit_;
}

const StandinExit& StandinRuntime::stop() {
    // A child that has already ended gets no signal.
    if (reap(false)) {
        return exit_;
    }
    kill(child_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + killBound;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= end) {
            // SIGKILL cannot be caught, so the blocking reap that follows returns.
            kill(child_, SIGKILL);
            reap(true);
            break;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return exit_;
}

}  // namespace Qelt::Testing
