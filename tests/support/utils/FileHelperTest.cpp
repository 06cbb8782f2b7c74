/*
 * Tests FileHelper. The data directory is the program-data folder for a local-system account and
 * the local app data folder otherwise, with "Qelt/Qelt Senvara/" appended and created. It falls
 * back to the bare folder when a regular file blocks that path, and it is empty when the folders
 * are unknown. canWrite probes a directory and must leave no file behind. The fixture points both
 * known folders into a temporary directory before each test, and the account is faked through
 * IRuntimeInfo.
 */
#include "support/utils/FileHelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/platform/KnownFolders.h"
#include "support/utils/TextHelpers.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/TemporaryDirectory.h"
#include "tests/common/TestFolders.h"
#include "tests/common/Unprivileged.h"

namespace Qelt::Senvara::Utils {
namespace {
namespace fs = std::filesystem;

// Answers isLocalSystem with a fixed value, so both account kinds can be tested from one process.
struct FixedRuntimeInfo : IRuntimeInfo {
    explicit FixedRuntimeInfo(bool localSystem) : localSystem(localSystem) {}
    bool isLocalSystem() const override { return localSystem; }
    bool localSystem;
};

std::string narrow(const std::wstring& text) {
    return toNarrowString(text);
}

// Counts only the direct entries of the directory, not their contents.
std::size_t entriesIn(const fs::path& directory) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// Points both known folders into a temporary directory, so nothing lands in the real ones.
class FileHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(programData());
        fs::create_directories(localAppData());
        Qelt::Utils::Platform::overrideKnownFolders(programData().string(), localAppData().string());
    }
    void TearDown() override { Qelt::Testing::restoreDataFolder(); }

    fs::path programData() const { return root.path() / "programdata"; }
    // The space in this name makes the tests cover paths with blanks.
    fs::path localAppData() const { return root.path() / "home data"; }
    static FileHelper helperFor(bool localSystem) {
        return FileHelper(std::make_shared<FixedRuntimeInfo>(localSystem));
    }

    Qelt::Testing::TemporaryDirectory root;
};

TEST_F(FileHelperTest, MachineAccountGetsTheProgramDataDirectory) {
    const std::string directory = narrow(helperFor(true).getDataDirectory());
    EXPECT_EQ(programData().string() + "/Qelt/Qelt Senvara/", directory);
    EXPECT_TRUE(fs::is_directory(directory));
}

TEST_F(FileHelperTest, OrdinaryUserGetsTheLocalAppDataDirectory) {
    const std::string directory = narrow(helperFor(false).getDataDirectory());
    EXPECT_EQ(localAppData().string() + "/Qelt/Qelt Senvara/", directory);
    EXPECT_TRUE(fs::is_directory(directory));
    // A second call on the existing directory returns the same path.
    EXPECT_EQ(directory, narrow(helperFor(false).getDataDirectory())) << "an existing directory is kept";
}

TEST_F(FileHelperTest, DefaultHelperAsksTheProcessAccount) {
    const FileHelper real;
    const std::wstring expected =
        RuntimeInfo().isLocalSystem() ? real.getProgramDataDirectory() : real.getLocalAppDataDirectory();
    EXPECT_EQ(expected, real.getDataDirectory());
}

// A regular file named "Qelt Senvara" under programdata/Qelt yields programData + "/". A file
// named "Qelt" under local app data yields localAppData + "/" and is left as a regular file.
TEST_F(FileHelperTest, RegularFileInThePlaceOfTheDirectoryFallsBackToTheFolder) {
    fs::create_directories(programData() / "Qelt");
    std::ofstream(programData() / "Qelt" / "Qelt Senvara") << "user data";
    EXPECT_EQ(programData().string() + "/", narrow(helperFor(true).getDataDirectory()));

    std::ofstream(localAppData() / "Qelt") << "more user data";
    EXPECT_EQ(localAppData().string() + "/", narrow(helperFor(false).getDataDirectory()));
    EXPECT_TRUE(fs::is_regular_file(localAppData() / "Qelt"));
}

TEST_F(FileHelperTest, UnknownFolderGivesAnEmptyDirectory) {
    // With both folders set to empty strings, both account kinds get an empty path.
    Qelt::Utils::Platform::overrideKnownFolders(std::string(), std::string());
    EXPECT_EQ(L"", helperFor(true).getDataDirectory());
    EXPECT_EQ(L"", helperFor(false).getDataDirectory());
}

TEST_F(FileHelperTest, CanWriteLeavesNothingBehind) {
    const FileHelper helper;
    EXPECT_TRUE(helper.canWrite(toWideString(root.string() + "/")));
    EXPECT_TRUE(helper.canWrite(toWideString(root.string()))) << "a missing final separator is added";
    // The two entries are programdata and "home data" from SetUp, so no probe file is left.
    EXPECT_EQ(2u, entriesIn(root.path())) << "only the two known folders";
    // A directory that does not exist cannot be written.
    EXPECT_FALSE(helper.canWrite(toWideString(root.string() + "/missing/")));
}

TEST_F(FileHelperTest, CanWriteNeverTouchesAnExistingFileOrLink) {
    const fs::path victim = root.path() / "victim";
    std::ofstream(victim) << "keep me";
    std::ofstream(root.path() / "nerim_test_file") << "keep me too";
    // Whatever name canWrite probes with, the file and link made here must survive. The count of 5
    // is the two folders plus victim, nerim_test_file and nerim_test_file.link.
    fs::create_symlink(victim, root.path() / "nerim_test_file.link");

    EXPECT_TRUE(FileHelper().canWrite(toWideString(root.string() + "/")));
    EXPECT_TRUE(fs::exists(root.path() / "nerim_test_file"));
    EXPECT_TRUE(fs::is_symlink(root.path() / "nerim_test_file.link"));
    std::string content;
    std::getline(std::ifstream(victim), content);
    EXPECT_EQ("keep me", content);
    EXPECT_EQ(5u, entriesIn(root.path()));
}

TEST_F(FileHelperTest, CanWriteIsFalseForAReadOnlyDirectory) {
    // Permission bits only restrain a process that is not root, so the check runs unprivileged.
    // Owner read and execute without write must make canWrite false and leave the directory empty.
    Qelt::Testing::runUnprivileged({root.path()}, [this] {
        const fs::path locked = root.path() / "locked";
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(FileHelper().canWrite(toWideString(locked.string() + "/")));
        EXPECT_EQ(0u, entriesIn(locked));
    });
}

TEST_F(FileHelperTest, ExecutableDirectoryIsTheDirectoryOfThisProgram) {
    // Canonicalizing /proc/self/exe resolves the link to the real binary. FileHelper's answer ends
    // in "/".
    const fs::path self = fs::canonical("/proc/self/exe");
    EXPECT_EQ(self.parent_path().string() + "/", narrow(FileHelper().getExecutableDirectory()));
}

TEST_F(FileHelperTest, LongExecutablePathIsNotCutShort) {
    fs::path directory = root.path();
    // Eight levels of 120-character names add 968 characters, separators included, to the root
    // path.
    for (int level = 0; level < 8; ++level) {
        directory /= std::string(120, static_cast<char>('a' + level));
    }
    fs::create_directories(directory);
    fs::copy_file(SENVARA_EXECUTABLE_PROBE, directory / "probe");
    // The probe prints its executable directory, which must equal the deep directory plus a final
    // "/".
    const auto result = Qelt::Testing::runChild({(directory / "probe").string()});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(directory.string() + "/", result.output);
}

}  // namespace
}  // namespace Qelt::Senvara::Utils
