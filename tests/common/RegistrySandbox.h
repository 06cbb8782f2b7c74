#pragma once

#include <filesystem>

#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TemporaryDirectory.h"

namespace Qelt::Testing {

// A registry of its own for one test: both hives live below a fresh temporary directory, empty at the
// start, and SENVARA_REGISTRY_ROOT returns to the run's registry root at the end.
class RegistrySandbox {
public:
    RegistrySandbox() : root_("SENVARA_REGISTRY_ROOT", directory_.string()) {}

    const std::filesystem::path& root() const { return directory_.path(); }
    std::filesystem::path localMachine() const { return directory_.path() / "HKLM"; }
    std::filesystem::path currentUser() const { return directory_.path() / "HKCU"; }

private:
    TemporaryDirectory directory_;
    ScopedEnvironment root_;
};

}  // namespace Qelt::Testing
