#pragma once

#include <memory>
#include <string>

#include "support/utils/RuntimeInfo.h"

// The system's file-system locations. Directories are wide text ending in "/"; a location that cannot be
// determined is the empty text. Nothing is cached: every call asks the system again.
namespace Qelt::Senvara::Utils {

class IFileHelper {
public:
    virtual ~IFileHelper() = default;
    virtual bool canWrite(const std::wstring& directory) const = 0;
    virtual std::wstring getExecutableDirectory() const = 0;
    virtual std::wstring getDataDirectory() const = 0;
    virtual std::wstring getProgramDataDirectory() const = 0;
    virtual std::wstring getLocalAppDataDirectory() const = 0;
};

class FileHelper : public IFileHelper {
public:
    // Asks a fresh RuntimeInfo on every call.
    FileHelper() = default;
    // Asks the given one instead, so that both kinds of account can be tried.
    explicit FileHelper(std::shared_ptr<const IRuntimeInfo> runtimeInfo);

    // True when a file can be created in the directory and removed again; leaves nothing behind.
    bool canWrite(const std::wstring& directory) const override;
    // The directory of the process's executable.
    std::wstring getExecutableDirectory() const override;
    // The program-data directory for the machine's own account, else the user's.
    std::wstring getDataDirectory() const override;
    // The product's folder below the machine-wide data folder, created when missing; the data folder
    // itself when the product's folder cannot be made.
    std::wstring getProgramDataDirectory() const override;
    // The same below the user's data folder.
    std::wstring getLocalAppDataDirectory() const override;

private:
    std::shared_ptr<const IRuntimeInfo> runtimeInfo_;
};

}  // namespace Qelt::Senvara::Utils
