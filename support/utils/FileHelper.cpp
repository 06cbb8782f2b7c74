/*
 * Finds the directories the product uses: the executable's own directory, and a data directory.
 * The data directory is under the program-data folder when runtime info reports local system, and
 * under the local application data folder otherwise. Results are wide paths ending in "/", or
 * empty when the system gives no path or the path is not UTF-8. Data directories get a product
 * subfolder created on demand, falling back to the base folder when that fails.
 */
#include "support/utils/FileHelper.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "support/platform/Files.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/Process.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Senvara::Utils {
namespace Platform = Qelt::Utils::Platform;
namespace {

constexpr char productFolder[] = "Qelt/Qelt Senvara";
constexpr char testFileName[] = "nerim_test_file";

// Paths come from the system as bytes; one that is not UTF-8 has no wide form and counts as unknown.
std::wstring toWideOrEmpty(const std::string& path) {
    try {
        return toWideString(path);
    } catch (const std::range_error&) {
        return {};
    }
}

// Base folder "/srv" gives "/srv/Qelt/Qelt Senvara/" when that directory exists after the creation
// attempt; otherwise "/srv/" comes back.
std::wstring productDirectoryBelow(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    const std::string candidate = folder + "/" + productFolder + "/";
    std::error_code ignored;
    std::filesystem::create_directories(candidate, ignored);
    // Something other than a directory in the way (a regular file, say) does not count as the directory.
    if (std::filesystem::is_directory(candidate, ignored)) {
        return toWideOrEmpty(candidate);
    }
    return toWideOrEmpty(folder + "/");
}

}  // namespace

FileHelper::FileHelper(std::shared_ptr<const IRuntimeInfo> runtimeInfo)
    : runtimeInfo_(std::move(runtimeInfo)) {}

bool FileHelper::canWrite(const std::wstring& directory) const {
    // A directory with no narrow form cannot be tested, so it counts as not writable.
    std::string narrow;
    try {
        narrow = toNarrowString(directory);
    } catch (const std::range_error&) {
        return false;
    }
    return Platform::canCreateFileIn(narrow, testFileName);
}

std::wstring FileHelper::getExecutableDirectory() const {
    const std::string path = Platform::executablePath();
    if (path.empty()) {
        return {};
    }
    // "/opt/app/bin/tool" gives "/opt/app/bin/"; a path with no "/" is used whole as the
    // directory.
    const std::size_t separator = path.rfind('/');
    const std::string directory = separator == std::string::npos ? path : path.substr(0, separator);
    return toWideOrEmpty(directory + "/");
}

std::wstring FileHelper::getDataDirectory() const {
    // With no runtime info given, a default RuntimeInfo is asked on each call.
    const bool localSystem = runtimeInfo_ ? runtimeInfo_->isLocalSystem() : RuntimeInfo().isLocalSystem();
    return localSystem ? getProgramDataDirectory() : getLocalAppDataDirectory();
}

std::wstring FileHelper::getProgramDataDirectory() const {
    return productDirectoryBelow(Platform::programDataFolder());
}

std::wstring FileHelper::getLocalAppDataDirectory() const {
    return productDirectoryBelow(Platform::localAppDataFolder());
}

}  // namespace Qelt::Senvara::Utils
