/*
 * Runs one typed test suite over every class named by SENVARA_MESSAGE_CLASSES and checks each
 * class against its hand-written ClassCase entry. The class list becomes a gtest type list by
 * expanding each name with a leading comma and dropping the void put in front of it. Each typed
 * test constructs or copies a message, alters it through ClassCase::changeField and compares with
 * equalInEveryRespect. A last test checks that the class list and the type table's hasMessageClass
 * flags name the same types, each once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <type_traits>

#include "abi/messages/MessageClassList.h"

// The generated eye enumeration puts these four names straight into the message namespace; every
// message class must compile beside them.
namespace Qelt::Senvara::Abi {
// The enum is unscoped and declared after the class header, so a member or enumerator of the same
// name in this namespace would cause a redeclaration error; nothing uses it at run time.
enum WhichEyeStandInForEveryClass { UNKNOWN, LEFT, RIGHT, BOTH };
}  // namespace Qelt::Senvara::Abi

// Every message class, each with its type number, its class version and one change of a field that
// its equality must notice.
namespace {

using namespace Qelt::Senvara::Abi;

// Used only to build the ConnectionIdentifier for ConnectionInfoQuery's field change.
const std::string someUuid = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Left undefined, so a listed class with no CLASS_CASE specialisation below fails to compile in
// the typed tests.
template <typename T>
struct ClassCase;

// The change text is pasted after "message.", so it may be an assignment, a container call or a
// setter call. It must alter a default-constructed object, because ChangedFieldMakesItUnequal
// starts from one.
#define CLASS_CASE(Class, number, version, change)                  \
    template <>                                                     \
    struct ClassCase<Class> {                                       \
        static constexpr const char* name = #Class;                 \
        static constexpr std::uint32_t typeNumber = number;         \
        static constexpr const char* classVersion = version;        \
        static void changeField(Class& message) { message.change; } \
    };

// clang-format off
CLASS_CASE(TestPackage,               2,  "1.0.0", collection.push_back(7))
CLASS_CASE(HeartRate,                 3,  "1.0.0", rate = 72)
CLASS_CASE(CognitiveLoad,             21, "1.1.0", endDataCollectTime.senvaraTimeMicroSeconds = 1)
CLASS_CASE(CognitiveLoadInputFeature, 22, "1.1.0", features.shapes.push_back(1))
CLASS_CASE(PPG,                       17, "1.0.0", values.push_back(1))
CLASS_CASE(PPGFrame,                  18, "1.0.0", data.push_back(PPG({1})))
CLASS_CASE(SessionControlSignal,      5,  "1.0.0", signal = SessionControlSignalType::CONNECT)
CLASS_CASE(ModuleControlSignal,       6,  "1.0.0", setSignal(ModuleSignal::READY))
CLASS_CASE(EyeTracking,               9,  "1.0.0", rightEyeOpennessConfidence = 0.5F)
CLASS_CASE(EyeTrackingFrame,          10, "1.0.0", data.emplace_back())
CLASS_CASE(ByteMessage,               16, "1.0.0", message = "payload")
CLASS_CASE(Expression,                19, "1.0.0", macroExpressions[MacroExpression::talking] = 0.5F)
CLASS_CASE(ExpressionFrame,           20, "1.0.0", data.emplace_back())
CLASS_CASE(SubscriptionList,          24, "1.0.0", getSubscriptions().emplace_back())
CLASS_CASE(FacialEMG,                 26, "1.0.0", values.push_back(1))
CLASS_CASE(FacialEMGFrame,            27, "1.0.0", data.emplace_back())
CLASS_CASE(VSync,                     28, "1.0.0", timestamp.hardwareTimeMicroSeconds = 5)
CLASS_CASE(SceneColor,                29, "1.0.0", right.foveal.y = 1)
CLASS_CASE(SceneColorFrame,           30, "1.0.0", data.emplace_back())
CLASS_CASE(DataVaultAction,           31, "1.0.0", action = DataVaultActionType::START_RECORDING)
CLASS_CASE(DataVaultResult,           32, "1.0.0", error = DataVaultResultErrorType::SUCCESS_NO_ERROR)
CLASS_CASE(ConnectionStatusSignal,    33, "1.0.0", setStatus(ConnectionStatus::CONNECTED))
CLASS_CASE(ConnectionInfoQuery,       35, "1.0.0", setRequestedConnectionInfo(ConnectionIdentifier("c1", someUuid)))
CLASS_CASE(ConnectionInfo,            34, "1.0.0", connectionType = ConnectionType::MODULE)
CLASS_CASE(HeartRateVariability,      36, "1.0.0", rmssd = 1)
CLASS_CASE(CameraImage,               37, "1.0.0", format = CameraImage::Format::RGB888)
CLASS_CASE(IMU,                       38, "1.0.0", gyro.z = 1)
CLASS_CASE(IMUFrame,                  39, "1.0.0", data.emplace_back())
CLASS_CASE(Audio,                     40, "1.0.0", buffer.push_back(1))
CLASS_CASE(AudioFrame,                41, "1.0.0", data.emplace_back())
CLASS_CASE(SubscriptionResultList,    42, "1.0.0", getSubscriptionResults().emplace_back())
CLASS_CASE(SubscriptionAuth,          43, "1.0.0", type = SubscriptionAuthType::AUTH_REQUEST)
// clang-format on

#undef CLASS_CASE

// Whole equality: a sensor-data message compares its common part with == and its own fields (for a
// frame, its samples) with isEqual.
template <typename T>
bool equalInEveryRespect(const T& left, const T& right) {
    // if constexpr means isEqual is named only for DomainData subclasses, so classes outside that
    // base need not declare it.
    if constexpr (std::is_base_of_v<DomainData, T>) {
        return left == right && left.isEqual(right);
    } else {
        return left == right;
    }
}

// Each class expands to ", Class", so the expansion begins with a comma. Putting void in front
// makes void the first argument, which DropFirst discards: a list A, B gives DropFirst<void , A ,
// B>::Types, which is Types<A, B>.
#define CLASS_AFTER_COMMA(Class) , Class
template <typename Ignored, typename... Classes>
struct DropFirst {
    using Types = ::testing::Types<Classes...>;
};
using AllMessageClasses = DropFirst<void SENVARA_MESSAGE_CLASSES(CLASS_AFTER_COMMA)>::Types;
#undef CLASS_AFTER_COMMA

// Empty fixture: typed tests need a class template to instantiate once per message class.
template <typename T>
class EveryMessageClass : public ::testing::Test {};

class ClassNames {
public:
    // gtest passes the type's index in the list, which is ignored here, so test names show the
    // ClassCase name instead of a number.
    template <typename T>
    static std::string GetName(int) {
        return ClassCase<T>::name;
    }
};

// The third argument makes every instantiation use its class name through ClassNames.
TYPED_TEST_SUITE(EveryMessageClass, AllMessageClasses, ClassNames);

TYPED_TEST(EveryMessageClass, HasItsTypeNumber) {
    const TypeParam message;
    // The per-object query and the per-class typeOf must both give the pinned number.
    EXPECT_EQ(toUnderlying(message.getMessageType()), ClassCase<TypeParam>::typeNumber);
    EXPECT_EQ(toUnderlying(MessageTypeTraits::typeOf<TypeParam>()), ClassCase<TypeParam>::typeNumber);
}

// A new object reports the class version both as its message version and as its carried version;
// the copy test below shows that the two can part.
TYPED_TEST(EveryMessageClass, CarriesItsClassVersionWhenNew) {
    const TypeParam message;
    EXPECT_EQ(message.getMessageVersion().toString(), ClassCase<TypeParam>::classVersion);
    EXPECT_EQ(message.getVersion().toString(), ClassCase<TypeParam>::classVersion);
}

TYPED_TEST(EveryMessageClass, CopyEqualsItsSourceAndCarriesItsVersion) {
    TypeParam source;
    // The field change and a carried version unlike any class version make the copy's equality and
    // version checks meaningful rather than trivially true on defaults.
    ClassCase<TypeParam>::changeField(source);
    source.setVersion(MessageVersion("2.0.0"));

    const TypeParam copy(source);

    EXPECT_TRUE(equalInEveryRespect(copy, source));
    EXPECT_EQ(copy.getVersion().toString(), "2.0.0");
    // The carried version follows the source, while getMessageVersion still gives the class's own
    // version.
    EXPECT_EQ(copy.getMessageVersion().toString(), ClassCase<TypeParam>::classVersion);
}

TYPED_TEST(EveryMessageClass, ChangedFieldMakesItUnequal) {
    const TypeParam original;
    TypeParam changed(original);
    ClassCase<TypeParam>::changeField(changed);

    // Comparing in both directions catches an equality that inspects only one side's fields.
    EXPECT_FALSE(equalInEveryRespect(changed, original));
    EXPECT_FALSE(equalInEveryRespect(original, changed));
}

TYPED_TEST(EveryMessageClass, OtherCarriedVersionMakesItUnequal) {
    const TypeParam original;
    TypeParam other(original);
    // "1.0.0-beta" differs in text from every class version in the table, so the copy differs from
    // the original only in its carried version.
    other.setVersion(MessageVersion("1.0.0-beta"));

    // The handshake signal is the one class whose equality ignores the carried version.
    EXPECT_EQ(equalInEveryRespect(other, original), (std::is_same_v<TypeParam, SessionControlSignal>));
}

// Message objects are owned through either base, so both destroy the whole object.
static_assert(std::has_virtual_destructor_v<IVersioned> && std::has_virtual_destructor_v<IDomainType>);

// The list names each class once, and every type that the type table gives a class.
TEST(MessageClassList, NamesEveryClassOfTheTypeTableOnce) {
    // A multiset, not a set, so a class listed twice shows up as a doubled type and fails the
    // comparison.
    std::multiset<MessageType> listed;
#define INSERT_TYPE(Class) listed.insert(MessageTypeTraits::typeOf<Class>());
    SENVARA_MESSAGE_CLASSES(INSERT_TYPE)
#undef INSERT_TYPE

    std::multiset<MessageType> withClass;
    // Table entries without a class are left out, so types with no class do not count against the
    // list.
    for (const auto& entry : MessageTypeTraits::traits) {
        if (entry.hasMessageClass) {
            withClass.insert(entry.type);
        }
    }
    EXPECT_EQ(listed, withClass);
}

}  // namespace
