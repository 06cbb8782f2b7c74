#pragma once

#include <string>

// File-system probes and look-ups.
namespace Qelt::Utils::Platform {

// True when a new file can be created in the directory and removed again. The probe file gets a unique
// name starting with the prefix, is created exclusively (an existing file or symbolic link is never
// opened) and only that file is removed; nothing is left behind.
bool canCreateFileIn(const std::string& directory, const std::string& namePrefix);

// The target of a symbolic link, never cut short; empty when it cannot be read.
std::string readSymbolicLink(const std::string& link);

}  // namespace Qelt::Utils::Platform
