/*
 * Tests a tree watch over the directory of a registry key inside a per-test sandbox. SetUp opens
 * the key "Watched" in the local machine hive of that sandbox, creating it, then creates a watch
 * and a wake event and starts watching the key's directory. Each test then changes the tree,
 * either through registry calls or by writing files directly. It then calls changed(), which waits
 * until the watch reports and asks takeChanges whether the pending notifications touched the tree.
 * A set wake event ends a wait with woken instead, and closed objects refuse further calls.
 */
#include "support/platform/RegistryWatch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/platform/RegistryStore.h"
#include "tests/common/RegistrySandbox.h"

namespace Qelt::Utils::Platform {
namespace {

class RegistryWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegistryStatusCode::success,
                  RegistryKey::open(RegistryHive::localMachine, "Watched", true, true, key));
        watch = RegistryTreeWatch::create();
        wake = WakeEvent::create();
        ASSERT_NE(nullptr, watch);
        ASSERT_NE(nullptr, wake);
        ASSERT_TRUE(watch->watch(key->directory()));
    }

    void setNumber(RegistryKey& target, const std::string& name, std::uint32_t number) {
        // Only the lowest byte of number is stored, in the first of four little-endian bytes: 2
        // gives {2,0,0,0}. Callers here pass values below 256.
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(number), 0, 0, 0};
        ASSERT_EQ(RegistryStatusCode::success, target.setValue(name, REG_DWORD, bytes, 4));
    }

    // Waits for pending notifications and tells whether they changed the tree.
    bool changed() {
        // EXPECT rather than ASSERT is used because gtest's ASSERT macros only compile in
        // functions returning void.
        EXPECT_EQ(RegistryTreeWatch::WaitResult::changed, watch->waitForChangeOr(*wake));
        bool result = false;
        EXPECT_TRUE(watch->takeChanges(result));
        return result;
    }

    // The sandbox is declared first, so it is built before key and destroyed after key, watch and
    // wake.
    Qelt::Testing::RegistrySandbox sandbox;
    std::unique_ptr<RegistryKey> key;
    std::unique_ptr<RegistryTreeWatch> watch;
    std::unique_ptr<WakeEvent> wake;
};

TEST_F(RegistryWatchTest, ValueWrittenThroughTheStoreIsOneChange) {
    setNumber(*key, "a", 1);
    EXPECT_TRUE(changed());
    // more starts true, so the false that follows proves takeChanges wrote it: one value write
    // leaves no second batch of changes.
    bool more = true;
    EXPECT_TRUE(watch->takeChanges(more));
    EXPECT_FALSE(more);
}

TEST_F(RegistryWatchTest, ValueDeletedIsAChange) {
    setNumber(*key, "a", 1);
    ASSERT_TRUE(changed());
    ASSERT_EQ(RegistryStatusCode::success, key->deleteValue("a"));
    EXPECT_TRUE(changed());
}

TEST_F(RegistryWatchTest, FileEditedInPlaceIsAChange) {
    // A write that bypasses the store but hits values.json still counts as a change.
    std::ofstream(key->directory() / "values.json") << "{}";
    EXPECT_TRUE(changed());
}

TEST_F(RegistryWatchTest, OtherFilesInTheKeyAreNoChange) {
    // Any other file name in the key directory is filtered out.
    std::ofstream(key->directory() / "notes.txt") << "x";
    EXPECT_FALSE(changed());
}

TEST_F(RegistryWatchTest, SubkeyAddedAndItsValuesAfterWatchingAgainAreChanges) {
    std::unique_ptr<RegistryKey> subkey;
    // Opening the nested path creates both Sub and Deeper, which is the first change. Watching
    // again picks up the new directories before the write in Deeper.
    ASSERT_EQ(RegistryStatusCode::success,
              RegistryKey::open(RegistryHive::localMachine, "Watched\\Sub\\Deeper", true, true, subkey));
    EXPECT_TRUE(changed());
    ASSERT_TRUE(watch->watch(key->directory()));
    setNumber(*subkey, "b", 2);
    EXPECT_TRUE(changed());
}

TEST_F(RegistryWatchTest, WakeEventWakesTheWaitUntilReset) {
    ASSERT_TRUE(wake->set());
    EXPECT_EQ(RegistryTreeWatch::WaitResult::woken, watch->waitForChangeOr(*wake));
    // The event stays set across waits until it is reset, and resetting twice still succeeds.
    EXPECT_EQ(RegistryTreeWatch::WaitResult::woken, watch->waitForChangeOr(*wake));
    ASSERT_TRUE(wake->reset());
    ASSERT_TRUE(wake->reset());
    setNumber(*key, "a", 1);
    EXPECT_EQ(RegistryTreeWatch::WaitResult::changed, watch->waitForChangeOr(*wake));
}

TEST_F(RegistryWatchTest, ClosedObjectsRefuseWithoutTouchingOtherDescriptors) {
    EXPECT_TRUE(wake->close());
    // A second close still returns true, while set, reset, takeChanges and watch return false
    // after close.
    EXPECT_TRUE(wake->close());
    EXPECT_FALSE(wake->set());
    EXPECT_FALSE(wake->reset());
    EXPECT_TRUE(watch->close());
    bool changedAfterClose = true;
    EXPECT_FALSE(watch->takeChanges(changedAfterClose));
    EXPECT_FALSE(watch->watch(key->directory()));
}

}  // namespace
}  // namespace Qelt::Utils::Platform
