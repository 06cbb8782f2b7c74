#include "tests/common/TestFolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <stdexcept>
#include <system_error>

#include "support/platform/KnownFolders.h"
#include "tests/common/TemporaryDirectory.h"

namespace Qelt::Testing {
namespace {

class RunFoldersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TemporaryDirectory>();
        dataFolder_ = folder_->path() / "data";
        registryRoot_ = folder_->path() / "registry";
        std::filesystem::create_directories(dataFolder_);
        std::filesystem::create_directories(registryRoot_);
        restoreDataFolder();
        setenv("SENVARA_REGISTRY_ROOT", registryRoot_.c_str(), 1);
        // A data root from the caller's shell would otherwise stand in for the folders tests expect.
        unsetenv("SENVARA_DATA_ROOT");
    }

    // The known folders and SENVARA_REGISTRY_ROOT keep naming the removed folder: what is written after
    // the last test (the log's last lines at exit, say) must not reach the system's folders either.
    void TearDown() override { folder_.reset(); }

    const std::filesystem::path& dataFolder() const { return checked(dataFolder_); }
    const std::filesystem::path& registryRoot() const { return checked(registryRoot_); }

    void removeFolder() {
        const std::filesystem::path runFolder = checked(dataFolder_).parent_path();
        std::error_code ignored;
        std::filesystem::remove_all(runFolder, ignored);
    }

private:
    const std::filesystem::path& checked(const std::filesystem::path& path) const {
        if (!folder_) {
            throw std::logic_error("the test run's folders exist only while its tests run");
        }
        return path;
    }

    std::unique_ptr<TemporaryDirectory> folder_;
    std::filesystem::path dataFolder_;
    std::filesystem::path registryRoot_;
};

// Registered before main runs, so that every test executable gets it whatever its main does.
RunFoldersEnvironment* const environment =
    static_cast<RunFoldersEnvironment*>(::testing::AddGlobalTestEnvironment(new RunFoldersEnvironment));

}  // namespace

const std::filesystem::path& dataFolder() {
    return environment->dataFolder();
}

const std::filesystem::path& registryRoot() {
    return environment->registryRoot();
}

void restoreDataFolder() {
    Qelt::Utils::Platform::overrideKnownFolders(dataFolder().string(), dataFolder().string());
}

void removeRunFolder() {
    environment->removeFolder();
}

ScopedKnownFolders::ScopedKnownFolders(std::optional<std::string> programData,
                                       std::optional<std::string> localAppData) {
    Qelt::Utils::Platform::overrideKnownFolders(std::move(programData), std::move(localAppData));
}

ScopedKnownFolders::~ScopedKnownFolders() {
    restoreDataFolder();
}

}  // namespace Qelt::Testing
