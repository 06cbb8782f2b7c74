/*
 * Tests how the two known folders are chosen. The user data folder comes from an absolute
 * XDG_DATA_HOME, else HOME/.local/share, else the user database's home. The program data folder is
 * /var/lib. overrideKnownFolders replaces either folder, and SENVARA_DATA_ROOT sets both. Each
 * test starts with ScopedKnownFolders(nullopt, nullopt), so no earlier override leaks in.
 * ScopedEnvironment sets a variable, or unsets it for nullopt, within its scope.
 */
#include "support/platform/KnownFolders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TestFolders.h"

namespace Qelt::Utils::Platform {
namespace {

using Qelt::Testing::ScopedEnvironment;
using Qelt::Testing::ScopedKnownFolders;

struct LocationCase {
    const char* name;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    std::string expected;  // empty: the user database's home followed by /.local/share
};

void PrintTo(const LocationCase& c, std::ostream* os) {
    *os << c.name;
}

class LocalAppDataFolderTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(LocalAppDataFolderTest, FollowsTheDataHomeRules) {
    const ScopedKnownFolders systemFolders(std::nullopt, std::nullopt);
    ScopedEnvironment dataHome("XDG_DATA_HOME", GetParam().dataHome);
    ScopedEnvironment home("HOME", GetParam().home);
    const std::string folder = localAppDataFolder();
    if (GetParam().expected.empty()) {
        EXPECT_EQ('/', folder.front());
        // 13 is the length of "/.local/share"; only the suffix and the leading slash are known in
        // advance.
        EXPECT_EQ("/.local/share", folder.substr(folder.size() - 13));
    } else {
        EXPECT_EQ(GetParam().expected, folder);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, LocalAppDataFolderTest,
    ::testing::Values(LocationCase{"AbsoluteDataHome", "/srv/data", "/home/u", "/srv/data"},
                      LocationCase{"RelativeDataHomeIsIgnored", "data", "/home/u", "/home/u/.local/share"},
                      LocationCase{"EmptyDataHomeIsIgnored", "", "/home/u", "/home/u/.local/share"},
                      LocationCase{"NoDataHome", std::nullopt, "/home/u", "/home/u/.local/share"},
                      LocationCase{"NoHomeAtAll", std::nullopt, std::nullopt, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each call sets both overrides at once, and nullopt removes one. So the call at 708 drops the
// machine override from 705, and the call at 711 leaves neither.
TEST(KnownFoldersTest, OverridesReplaceEitherFolderUntilRemoved) {
    const ScopedKnownFolders systemFolders(std::nullopt, std::nullopt);
    EXPECT_EQ("/var/lib", programDataFolder());
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/srv/data");
    overrideKnownFolders("/tmp/machine", std::nullopt);
    EXPECT_EQ("/tmp/machine", programDataFolder());
    EXPECT_EQ("/srv/data", localAppDataFolder());
    overrideKnownFolders(std::nullopt, "/tmp/user");
    EXPECT_EQ("/var/lib", programDataFolder());
    EXPECT_EQ("/tmp/user", localAppDataFolder());
    overrideKnownFolders(std::nullopt, std::nullopt);
    EXPECT_EQ("/srv/data", localAppDataFolder());
}

// A relative SENVARA_DATA_ROOT is ignored. An absolute one replaces both folders, but explicit
// overrides still take precedence.
TEST(KnownFoldersTest, AbsoluteDataRootReplacesBothDataFoldersButNotTheOverrides) {
    const ScopedKnownFolders systemFolders(std::nullopt, std::nullopt);
    ScopedEnvironment dataHome("XDG_DATA_HOME", "/srv/data");
    {
        ScopedEnvironment root("SENVARA_DATA_ROOT", "relative/root");
        EXPECT_EQ("/var/lib", programDataFolder());
        EXPECT_EQ("/srv/data", localAppDataFolder());
    }
    ScopedEnvironment root("SENVARA_DATA_ROOT", "/tmp/demo");
    EXPECT_EQ("/tmp/demo", programDataFolder());
    EXPECT_EQ("/tmp/demo", localAppDataFolder());
    overrideKnownFolders("/tmp/machine", "/tmp/user");
    EXPECT_EQ("/tmp/machine", programDataFolder());
    EXPECT_EQ("/tmp/user", localAppDataFolder());
}

}  // namespace
}  // namespace Qelt::Utils::Platform
