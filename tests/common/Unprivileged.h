#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// Tests of missing access rights mean nothing to the superuser, who may read and write anything, and
// CI runs as the superuser. These run such a test's body as an ordinary user instead.
namespace Qelt::Testing {

// The user and group "nobody".
inline constexpr uid_t unprivilegedUser = 65534;
inline constexpr gid_t unprivilegedGroup = 65534;

namespace detail {

// Gives the folders, everything in them and the folders above them up to the system's temporary
// folder to the unprivileged user, so that the body can reach and change what the test set up.
inline void handOver(const std::vector<std::filesystem::path>& folders) {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (const std::filesystem::path& folder : folders) {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
            lchown(entry.path().c_str(), unprivilegedUser, unprivilegedGroup);
        }
        for (std::filesystem::path up = folder; !up.empty() && up != temporary && up != up.root_path();
             up = up.parent_path()) {
            lchown(up.c_str(), unprivilegedUser, unprivilegedGroup);
        }
    }
}

// In the forked child: drops every privilege for good, runs the body and ends with 0 when it passed.
[[noreturn]] inline void runInChild(const std::vector<std::filesystem::path>& folders,
                                    const std::function<void()>& body) {
    handOver(folders);
    if (setgroups(0, nullptr) != 0 ||
        setresgid(unprivilegedGroup, unprivilegedGroup, unprivilegedGroup) != 0 ||
        setresuid(unprivilegedUser, unprivilegedUser, unprivilegedUser) != 0 || geteuid() == 0) {
        ADD_FAILURE() << "cannot drop to the unprivileged user";
    } else {
        try {
            body();
        } catch (const std::exception& error) {
            ADD_FAILURE() << "exception: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "exception of an unknown type";
        }
    }
    std::fflush(nullptr);
    // No exit handlers: they belong to the parent (the run's folder, the log).
    _exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace detail

// Runs the body as the test's own user, or, when that is the superuser, in a child process that drops
// to "nobody" first. The child owns `folders` (and can reach them) before the body runs; its failures
// are printed by the child and fail the test here. A child that does not end within a minute is
// killed and fails the test.
inline void runUnprivileged(const std::vector<std::filesystem::path>& folders,
                            const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
        detail::runInChild(folders, body);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the unprivileged child did not end within a minute";
    }
    ASSERT_EQ(ended, child);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged child failed (its report is above)";
}

}  // namespace Qelt::Testing
