#pragma once

#include <optional>
#include <string>

// The system folders under which the product keeps its data and settings, as UTF-8 paths without a
// trailing "/".
namespace Qelt::Utils::Platform {

// SENVARA_DATA_ROOT, when set to an absolute path, replaces both data folders below.

// The machine-wide data folder ("/var/lib").
std::string programDataFolder();

// The user's data folder: $XDG_DATA_HOME when absolute, else the home folder followed by
// /.local/share. Empty when none can be found.
std::string localAppDataFolder();

// The user's configuration folder: $XDG_CONFIG_HOME when absolute, else the home folder followed by
// /.config. Empty when none can be found.
std::string userConfigFolder();

// The user's home: $HOME when absolute, else the home directory of the user database; empty when neither.
std::string homeFolder();

// Points either folder elsewhere until the next call; nullopt keeps the system's folder. Tests use it
// so that nothing lands in the real folders (CI runs as root, whose data lives in the program-data folder).
void overrideKnownFolders(std::optional<std::string> programData, std::optional<std::string> localAppData);

}  // namespace Qelt::Utils::Platform
