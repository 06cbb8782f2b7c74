/*
 * Makes a uniquely named directory under the system's temporary folder when constructed and
 * deletes it, with everything below it, when destroyed. Copying is disabled so that only one
 * object ever removes a given directory.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace Qelt::Testing {

// A fresh directory under the system's temporary folder, removed with everything in it at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // mkdtemp replaces the six trailing X characters in place, which is why the writable
        // buffer of the string is passed and the string itself then holds the final path.
        std::string pattern = (std::filesystem::temp_directory_path() / "senvara-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error("cannot make a temporary directory", pattern,
                                                    std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        std::error_code ignored;
        // Owner rights are added back to the top folder first, so that remove_all can still enter
        // it after a test has taken them away. Errors are ignored so that the destructor never
        // throws.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace Qelt::Testing
