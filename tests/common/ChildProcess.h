#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/TemporaryDirectory.h"

extern char** environ;

namespace Qelt::Testing {

struct ChildResult {
    bool exited = false;  // ended through exit or a return from main
    int exitStatus = -1;  // when it exited
    int signal = 0;       // the signal that ended it otherwise
    std::string output;   // standard output
};

// The same for a child whose standard error is kept apart and whose run is bounded.
struct BoundedChildResult : ChildResult {
    bool timedOut = false;  // it outlived its bound and was killed
    std::string errors;     // standard error
};

namespace detail {

// The current environment changed by `environment` (nullopt removes the variable), as NAME=value texts.
inline std::vector<std::string> environmentTexts(
    const std::map<std::string, std::optional<std::string>>& environment) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos) {
            merged[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (const auto& [name, value] : environment) {
        if (value) {
            merged[name] = *value;
        } else {
            merged.erase(name);
        }
    }
    std::vector<std::string> texts;
    for (const auto& [name, value] : merged) {
        texts.push_back(name + "=" + value);
    }
    return texts;
}

// The null-terminated pointer array that posix_spawn takes; the texts must outlive it.
inline std::vector<char*> pointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

inline void recordStatus(int status, ChildResult& result) {
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace detail

// Runs a program to its end with the current environment changed by `environment` (nullopt removes
// the variable) and returns how it ended together with what it printed.
inline ChildResult runChild(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::optional<std::string>>& environment = {}) {
    const std::vector<std::string> environmentTexts = detail::environmentTexts(environment);
    std::vector<char*> argv = detail::pointersTo(arguments);
    std::vector<char*> envp = detail::pointersTo(environmentTexts);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    ChildResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            result.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    detail::recordStatus(status, result);
    return result;
}

// Runs a program as runChild does, with its standard output and standard error in files of their own
// (so it never blocks on a full pipe), and kills it when it has not ended within `bound`.
inline BoundedChildResult runChildBounded(const std::vector<std::string>& arguments,
                                          const std::map<std::string, std::optional<std::string>>& environment,
                                          std::chrono::milliseconds bound) {
    const std::vector<std::string> environmentTexts = detail::environmentTexts(environment);
    std::vector<char*> argv = detail::pointersTo(arguments);
    std::vector<char*> envp = detail::pointersTo(environmentTexts);
    const TemporaryDirectory folder;
    const std::string outputPath = (folder.path() / "stdout").string();
    const std::string errorPath = (folder.path() / "stderr").string();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    BoundedChildResult result;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    detail::recordStatus(status, result);
    result.output = detail::readFile(outputPath);
    result.errors = detail::readFile(errorPath);
    return result;
}

}  // namespace Qelt::Testing
