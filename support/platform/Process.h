#pragma once

#include <string>

// Facts about the running process.
namespace Qelt::Utils::Platform {

// The full path of the process's executable; empty when it cannot be read. Never cut short.
std::string executablePath();

// True when the process runs with effective user id 0, the account that owns the machine's data.
bool isEffectiveRoot();

}  // namespace Qelt::Utils::Platform
