#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

#include "tests/support/platform/TemporaryDirectory.h"

namespace Qelt::Testing {

// Sets or removes an environment variable and puts the old value back at the end.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { apply(old_); }

private:
    void apply(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

// A registry of its own for one test: both hives live below a fresh temporary directory, so that
// nothing reads or writes /etc or the user's configuration.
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
