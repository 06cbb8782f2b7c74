#include <gtest/gtest.h>

#include <memory>

#include "support/platform/KnownFolders.h"
#include "tests/support/config/ConfigTestSupport.h"
#include "tests/support/platform/TemporaryDirectory.h"

namespace Qelt::Testing {
namespace {

// Keeps the data directory, and with it the log file, out of the real folders for the whole run.
class DataFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TemporaryDirectory>();
        restoreDataFolder();
    }
    void TearDown() override { folder_.reset(); }

    const std::filesystem::path& folder() const { return folder_->path(); }

private:
    std::unique_ptr<TemporaryDirectory> folder_;
};

DataFolderEnvironment* const environment =
    static_cast<DataFolderEnvironment*>(::testing::AddGlobalTestEnvironment(new DataFolderEnvironment));

}  // namespace

const std::filesystem::path& dataFolder() {
    return environment->folder();
}

void restoreDataFolder() {
    Qelt::Utils::Platform::overrideKnownFolders(dataFolder().string(), dataFolder().string());
}

}  // namespace Qelt::Testing
