#include "support/platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "support/platform/Environment.h"

namespace Qelt::Utils::Platform {
namespace {

struct Overrides {
    std::mutex lock;  // guards both folders
    std::optional<std::string> programData;
    std::optional<std::string> localAppData;
};

Overrides& overrides() {
    static Overrides instance;
    return instance;
}

bool isAbsolute(const std::optional<std::string>& path) {
    return path && !path->empty() && (*path)[0] == '/';
}

std::string homeFromUserDatabase() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    return found->pw_dir;
}

// The XDG folder named by the variable when it is absolute, else the folder below the home directory.
std::string folderBelowHome(const char* variable, const char* belowHome) {
    const std::optional<std::string> folder = readEnvironment(variable);
    if (isAbsolute(folder)) {
        return *folder;
    }
    const std::string home = homeFolder();
    return home.empty() ? home : home + belowHome;
}

// SENVARA_DATA_ROOT, when absolute, stands in for both data folders, as SENVARA_REGISTRY_ROOT does for
// the registry: a user (or a demonstration run as root) keeps the log and settings out of /var/lib.
std::optional<std::string> dataRootFromEnvironment() {
    std::optional<std::string> root = readEnvironment("SENVARA_DATA_ROOT");
    return isAbsolute(root) ? root : std::nullopt;
}

}  // namespace

std::string programDataFolder() {
    {
        std::lock_guard<std::mutex> guard(overrides().lock);
        if (overrides().programData) {
            return *overrides().programData;
        }
    }
    return dataRootFromEnvironment().value_or("/var/lib");
}

std::string localAppDataFolder() {
    {
        std::lock_guard<std::mutex> guard(overrides().lock);
        if (overrides().localAppData) {
            return *overrides().localAppData;
        }
    }
    if (std::optional<std::string> root = dataRootFromEnvironment()) {
        return *root;
    }
    return folderBelowHome("XDG_DATA_HOME", "/.local/share");
}

std::string userConfigFolder() {
    return folderBelowHome("XDG_CONFIG_HOME", "/.config");
}

std::string homeFolder() {
    const std::optional<std::string> home = readEnvironment("HOME");
    return isAbsolute(home) ? *home : homeFromUserDatabase();
}

void overrideKnownFolders(std::optional<std::string> programData, std::optional<std::string> localAppData) {
    std::lock_guard<std::mutex> guard(overrides().lock);
    overrides().programData = std::move(programData);
    overrides().localAppData = std::move(localAppData);
}

}  // namespace Qelt::Utils::Platform
