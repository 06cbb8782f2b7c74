#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The folders of one test run. Every test executable links tests/common, whose environment makes a
// fresh temporary folder before the first test and removes it after the last. Between tests the data
// directory (both known folders) and SENVARA_REGISTRY_ROOT point into it, so that no test writes into
// /var/lib, /etc or the user's own folders (CI runs as root). Tests that move them restore them.
namespace Qelt::Testing {

// Where both known folders point: the data directory is its "Qelt/Qelt Senvara/" and the log file
// is there too.
const std::filesystem::path& dataFolder();

// What SENVARA_REGISTRY_ROOT holds: the registry's two hives live below it.
const std::filesystem::path& registryRoot();

// Points both known folders at dataFolder() again.
void restoreDataFolder();

// For a child process that ends with _Exit, skipping the environment's clean-up: removes the run's
// folder now.
void removeRunFolder();

// Points the known folders elsewhere while it lives (nullopt: the system's own folder), then back at
// dataFolder().
class ScopedKnownFolders {
public:
    ScopedKnownFolders(std::optional<std::string> programData, std::optional<std::string> localAppData);
    ScopedKnownFolders(const ScopedKnownFolders&) = delete;
    ScopedKnownFolders& operator=(const ScopedKnownFolders&) = delete;
    ~ScopedKnownFolders();
};

}  // namespace Qelt::Testing
