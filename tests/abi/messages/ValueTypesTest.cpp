/*
 * Checks the small value types shared by messages: strict ordering, equality, copying and text of
 * SensorDeviceId and SensorInfo; Timestamp text and equality; and PackageDeclaration's defaults
 * and stored fields. The ordering tests share one fixture template, StrictOrder, instantiated once
 * per type with a table of OrderCase pairs in which lower must sort strictly below higher. textOf
 * renders a value through a fresh stream with default flags.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "abi/messages/PackageDeclaration.h"
#include "abi/messages/SensorInfo.h"
#include "abi/messages/Timestamp.h"

namespace {

using namespace Qelt::Senvara::Abi;

template <typename T>
std::string textOf(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// ---- Ordering of sensor identities --------------------------------------------------------------------

// One table of pairs per type; each pair is strictly ordered and neither value is below itself.
template <typename T>
struct OrderCase {
    const char* name;
    T lower;
    T higher;
};

// Names each parameter in gtest output by its name rather than by the raw bytes of the pair.
template <typename T>
void PrintTo(const OrderCase<T>& c, std::ostream* os) {
    *os << c.name;
}

template <typename T>
class StrictOrder : public testing::TestWithParam<OrderCase<T>> {
protected:
    // Checks that operator< is asymmetric and irreflexive on the pair and that the two values are
    // unequal.
    void expectStrictlyOrdered() const {
        const OrderCase<T>& c = this->GetParam();
        EXPECT_TRUE(c.lower < c.higher);
        EXPECT_FALSE(c.higher < c.lower);
        EXPECT_FALSE(c.lower == c.higher);
        EXPECT_FALSE(c.lower < c.lower);
        EXPECT_FALSE(c.higher < c.higher);
    }
};

using DeviceIdOrder = StrictOrder<SensorDeviceId>;
using SensorInfoOrder = StrictOrder<SensorInfo>;

TEST_P(DeviceIdOrder, LowerIsBelowHigherButNotTheReverse) {
    expectStrictlyOrdered();
}

TEST_P(SensorInfoOrder, LowerIsBelowHigherButNotTheReverse) {
    expectStrictlyOrdered();
}

// The cases show that id compares first and subId only breaks ties; an empty id sorts before a
// non-empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceIdOrder,
    testing::Values(OrderCase<SensorDeviceId>{"IdDecidesOverSubId", {"a", "z"}, {"b", "a"}},
                    OrderCase<SensorDeviceId>{"SubIdDecidesForEqualIds", {"a", "1"}, {"a", "2"}},
                    OrderCase<SensorDeviceId>{"EmptyIdFirst", {"", "z"}, {"a", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each pair differs in a later field in the opposite direction, which shows the comparison order:
// id, then subId, then location.
INSTANTIATE_TEST_SUITE_P(
    Cases, SensorInfoOrder,
    testing::Values(
        OrderCase<SensorInfo>{"LocationDecidesForEqualDevices", {"a", "1", "left"}, {"a", "1", "right"}},
        OrderCase<SensorInfo>{"DeviceDecidesOverLocation", {"a", "1", "z"}, {"a", "2", "a"}},
        OrderCase<SensorInfo>{"IdDecidesOverLocation", {"a", "9", "z"}, {"b", "0", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensorInfo, EqualityComparesEveryText) {
    // The three-string constructor equals the one taking a SensorDeviceId, and the default equals
    // all-empty strings.
    EXPECT_EQ(SensorInfo("a", "b", "c"), SensorInfo(SensorDeviceId("a", "b"), "c"));
    EXPECT_FALSE(SensorInfo("a", "b", "c") == SensorInfo("a", "b", "d"));
    EXPECT_FALSE(SensorInfo("a", "b", "c") == SensorInfo("a", "x", "c"));
    EXPECT_EQ(SensorInfo(), SensorInfo("", "", ""));
}

TEST(SensorInfo, CopiesAreIndependent) {
    SensorInfo original("a", "b", "c");
    const SensorInfo copy(original);
    SensorInfo assigned;
    assigned = original;
    // Changing the original after copying and assigning must leave both copies with the old text.
    original.deviceId.id = "changed";
    original.location = "changed";
    EXPECT_EQ(copy, SensorInfo("a", "b", "c"));
    EXPECT_EQ(assigned, SensorInfo("a", "b", "c"));
}

TEST(SensorInfo, TextForms) {
    EXPECT_EQ(textOf(SensorDeviceId("dev", "ch1")), "SensorDeviceId: (id: dev, subId: ch1)");
    EXPECT_EQ(textOf(SensorInfo("dev", "ch1", "wrist")),
              "SensorInfo: (deviceId: SensorDeviceId: (id: dev, subId: ch1), location: wrist)");
    EXPECT_EQ(textOf(SensorInfo()), "SensorInfo: (deviceId: SensorDeviceId: (id: , subId: ), location: )");
}

// ---- Time stamps --------------------------------------------------------------------------------------

Timestamp timestampOf(std::int64_t system, std::int64_t hardware, std::int64_t runtime) {
    Timestamp timestamp;
    timestamp.systemTimeMicroSeconds = system;
    timestamp.hardwareTimeMicroSeconds = hardware;
    // The third argument fills senvaraTimeMicroSeconds.
    timestamp.senvaraTimeMicroSeconds = runtime;
    return timestamp;
}

TEST(Timestamp, DefaultIsZero) {
    EXPECT_EQ(textOf(Timestamp()),
              "Timestamp: (SystemTimeMicroSeconds=0, HardwareTimeMicroSeconds=0, SenvaraTimeMicroSeconds=0)");
}

TEST(Timestamp, PrintsSignedNumbersInFull) {
    EXPECT_EQ(
        textOf(timestampOf(1, -2, 3)),
        "Timestamp: (SystemTimeMicroSeconds=1, HardwareTimeMicroSeconds=-2, SenvaraTimeMicroSeconds=3)");
    const auto lowest = std::numeric_limits<std::int64_t>::min();
    const auto highest = std::numeric_limits<std::int64_t>::max();
    // Both int64 extremes print in full decimal.
    EXPECT_EQ(textOf(timestampOf(lowest, highest, 0)),
              "Timestamp: (SystemTimeMicroSeconds=-9223372036854775808, "
              "HardwareTimeMicroSeconds=9223372036854775807, SenvaraTimeMicroSeconds=0)");
}

TEST(Timestamp, CallerStreamFlagsDoNotChangeTheText) {
    std::ostringstream out;
    // Flags set by the caller must not reach the text: 255 stays 255 and 0 gets no plus sign.
    out << std::hex << std::showpos;
    out << timestampOf(255, 0, -1);
    EXPECT_EQ(
        out.str(),
        "Timestamp: (SystemTimeMicroSeconds=255, HardwareTimeMicroSeconds=0, SenvaraTimeMicroSeconds=-1)");
}

TEST(Timestamp, EveryClockTakesPartInEquality) {
    EXPECT_EQ(timestampOf(1, 2, 3), timestampOf(1, 2, 3));
    EXPECT_FALSE(timestampOf(1, 2, 3) == timestampOf(0, 2, 3));
    EXPECT_FALSE(timestampOf(1, 2, 3) == timestampOf(1, 0, 3));
    EXPECT_FALSE(timestampOf(1, 2, 3) == timestampOf(1, 2, 0));
}

// ---- Frame header -------------------------------------------------------------------------------------

TEST(PackageDeclaration, DefaultIsEmpty) {
    const PackageDeclaration header;
    // A default header has MessageType::null, length 0, empty strings and a default SensorInfo.
    EXPECT_EQ(header.getMessageType(), MessageType::null);
    EXPECT_EQ(header.getMessageVersion(), "");
    EXPECT_EQ(header.getMessageLength(), 0u);
    EXPECT_EQ(header.getSender(), "");
    EXPECT_EQ(header.getDestination(), "");
    EXPECT_EQ(header.getSensorInfo(), SensorInfo());
}

TEST(PackageDeclaration, StoresWhatItIsGivenUnchecked) {
    // The constructor keeps an out-of-range type value, a non-version text and any length without
    // checking. Sensor info is not a constructor argument and stays default.
    PackageDeclaration header(toMessageType(0xFFFFFFFF), "not a version", 12, "sender", "destination");
    EXPECT_EQ(toUnderlying(header.getMessageType()), 0xFFFFFFFFu);
    EXPECT_EQ(header.getMessageVersion(), "not a version");
    EXPECT_EQ(header.getMessageLength(), 12u);
    EXPECT_EQ(header.getSender(), "sender");
    EXPECT_EQ(header.getDestination(), "destination");
    EXPECT_EQ(header.getSensorInfo(), SensorInfo());

    header.setMessageType(MessageType::CognitiveLoad);
    header.setMessageVersion("");
    // The setters also accept an empty version and the largest uint64 length as given.
    header.setMessageLength(std::numeric_limits<std::uint64_t>::max());
    header.setSender("s");
    header.setDestination("d");
    header.setSensorInfo(SensorInfo("id", "sub", "loc"));
    EXPECT_EQ(header.getMessageType(), MessageType::CognitiveLoad);
    EXPECT_EQ(header.getMessageVersion(), "");
    EXPECT_EQ(header.getMessageLength(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(header.getSender(), "s");
    EXPECT_EQ(header.getDestination(), "d");
    EXPECT_EQ(header.getSensorInfo(), SensorInfo("id", "sub", "loc"));
}

}  // namespace
