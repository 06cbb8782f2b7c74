/*
 * Tests the dynamic linker against test modules whose paths come from build definitions. Loaded
 * modules are checked through /proc/self/maps. ModuleHandle copies keep a module mapped until the
 * last one is reset, and getFunctions returns only the symbols that exist, including through the
 * handle of the running program. A null handle gives std::logic_error, failed loads give
 * std::runtime_error with exact texts, and verified loads consult a path check that may refuse.
 */
#include "support/utils/DynamicLinker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/utils/TextHelpers.h"
#include "tests/common/TemporaryDirectory.h"

namespace Qelt::Utils {
namespace {
namespace fs = std::filesystem;
using Senvara::Utils::toWideString;

const std::string testModule = SENVARA_TEST_MODULE;

// Canonicalizes the path, resolving links, and looks for a maps line ending in it. fs::canonical
// throws if the file is missing, so callers pass an existing module.
bool isMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    const std::string canonical = fs::canonical(path).string();
    for (std::string line; std::getline(maps, line);) {
        if (line.size() >= canonical.size() &&
            line.compare(line.size() - canonical.size(), canonical.size(), canonical) == 0) {
            return true;
        }
    }
    return false;
}

// Error is named explicitly and Call is deduced. Exceptions of other types escape and fail the
// test.
template <typename Error, typename Call>
std::string errorText(Call call) {
    try {
        call();
    } catch (const Error& e) {
        return e.what();
    }
    return "no exception of the expected type";
}

TEST(DynamicLinkerTest, ModuleStaysLoadedWhileAHandleLives) {
    auto linker = createDynamicLinker();
    ModuleHandle module = linker->loadLibrary(toWideString(testModule), false);
    ModuleHandle copy = module;
    EXPECT_TRUE(isMapped(testModule));
    // The module is still mapped while copy lives, and is unmapped only after both handles are
    // reset.
    module.reset();
    EXPECT_TRUE(isMapped(testModule));
    copy.reset();
    EXPECT_FALSE(isMapped(testModule));
}

TEST(DynamicLinkerTest, FindsOnlyTheEntryPointsTheModuleHas) {
    auto linker = createDynamicLinker();
    ModuleHandle module = linker->loadLibrary(toWideString(testModule), false);
    // The missing name is left out of the map rather than mapped to null, hence the size of 1.
    const EntryPoints found = linker->getFunctions(module, {"senvaraTestEntry", "noSuchEntry"});
    ASSERT_EQ(1u, found.size());
    const auto entry = reinterpret_cast<int (*)()>(found.at("senvaraTestEntry"));
    EXPECT_EQ(42, entry());
}

TEST(DynamicLinkerTest, LoadedProgramHandleFindsSystemFunctionsAndUnloadsNothing) {
    auto linker = createDynamicLinker();
    // The running process supplies pthread_setname_np but not SetThreadDescription, so one entry
    // comes back.
    const EntryPoints found = linker->getFunctions(WinDynamicLinker::loadedProgram(),
                                                   {"pthread_setname_np", "SetThreadDescription"});
    EXPECT_EQ(1u, found.size());
    EXPECT_EQ(1u, found.count("pthread_setname_np"));
}

TEST(DynamicLinkerTest, EmptyHandleIsALogicError) {
    EXPECT_EQ("Unable to load module, the argument is null.",
              errorText<std::logic_error>([] { createDynamicLinker()->getFunctions(nullptr, {"x"}); }));
}

struct LoadFailureCase {
    const char* name;
    std::string path;
    std::string text;
};

void PrintTo(const LoadFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class LoadFailureTest : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(LoadFailureTest, NamesWhatIsMissing) {
    // GetParam is static in gtest, so the lambda can call it without capturing anything.
    EXPECT_EQ(GetParam().text, errorText<std::runtime_error>([] {
                  createDynamicLinker()->loadLibrary(toWideString(GetParam().path), false);
              }));
}

// The last expected text has no description after its code, unlike the others.
INSTANTIATE_TEST_SUITE_P(
    Modules, LoadFailureTest,
    ::testing::Values(LoadFailureCase{"MissingFile", "/nonexistent/libsenvara_nothing.so",
                                      "Error loading module. Error code: 126; Library not found."},
                      LoadFailureCase{"MissingFileSearchedByName", "libsenvara_nothing.so",
                                      "Error loading module. Error code: 126; Library not found."},
                      LoadFailureCase{"MissingDependency", SENVARA_TEST_MODULE_WITH_MISSING_DEPENDENCY,
                                      "Error loading module. Error code: 127; Dependent library not found."},
                      LoadFailureCase{"MissingFunction", SENVARA_TEST_MODULE_WITH_UNDEFINED_FUNCTION,
                                      "Error loading module. Error code: 127; Dependent library not found."},
                      LoadFailureCase{"NotALibrary", SENVARA_TEST_SOURCE_FILE,
                                      "Error loading module. Error code: 193"}),
    [](const auto& info) { return std::string(info.param.name); });

// The default linker's verification refuses the test module, and the failed load must not leave it
// mapped.
TEST(DynamicLinkerTest, VerifiedLoadFailsClosed) {
    EXPECT_EQ("The module could not be loaded.", errorText<std::runtime_error>([] {
                  createDynamicLinker()->loadLibrary(toWideString(testModule), true);
              }));
    EXPECT_FALSE(isMapped(testModule));
}

TEST(DynamicLinkerTest, VerifiedLoadAsksTheSignatureCheck) {
    std::vector<std::wstring> asked;
    bool accept = false;
    // The callback records every path it is asked about and answers with the current value of
    // accept.
    WinDynamicLinker linker([&](const std::wstring& path) {
        asked.push_back(path);
        return accept;
    });
    EXPECT_THROW(linker.loadLibrary(toWideString(testModule), true), std::runtime_error);
    EXPECT_FALSE(isMapped(testModule));
    accept = true;
    ModuleHandle module = linker.loadLibrary(toWideString(testModule), true);
    EXPECT_TRUE(isMapped(testModule));
    // An unverified load does not consult the callback, so after one refused and one accepted
    // verified load exactly two paths were recorded.
    linker.loadLibrary(toWideString(testModule), false);
    EXPECT_EQ(std::vector<std::wstring>(2, toWideString(testModule)), asked) << "asked only when verifying";
}

}  // namespace
}  // namespace Qelt::Utils
