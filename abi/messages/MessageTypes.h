#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "abi/messages/SemanticVersion.h"

// The message types of the system, one row each. This table is the only place that gives a type its
// number, its display name (also the name of its enumerator), the lowest runtime ABI version that
// supports it (0.0.0: none does) and its flags; the enumeration, the name table, the traits table and
// the subscribable set are all expanded from it. The numbers 7 and 8 are unused: they have no row, and
// their traits entries stay empty.
//
// Flags: active (some ABI version supports the type), experimental (has a class that no ABI version
// supports yet), hasClass (a message class declares the type), sensorData (the class is built on
// DomainData), frame (the class is a DataFrame), subscribable (a wildcard subscription stands for it).
//
// clang-format off
//  value  name                       minimum ABI  active exper. class  sensor frame  subscribable
#define SENVARA_MESSAGE_TYPE_TABLE(X) \
    X( 0, null,                       0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X( 1, PackageDeclaration,         0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X( 2, TestPackage,                1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X( 3, HeartRate,                  1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X( 4, HeartRateFrame,             0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X( 5, SessionControlSignal,       1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X( 6, ModuleControlSignal,        1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X( 9, EyeTracking,                1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(10, EyeTrackingFrame,           1, 0, 0,     1,     0,     1,     1,     1,     0) \
    X(11, RucksackColors,             0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(12, Battery,                    0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(13, Sync,                       0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(14, EyePupillometry,            0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(15, EyePupillometryFrame,       0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(16, ByteMessage,                1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(17, PPG,                        1, 0, 0,     1,     0,     1,     1,     0,     0) \
    X(18, PPGFrame,                   1, 0, 0,     1,     0,     1,     1,     1,     1) \
    X(19, Expression,                 0, 0, 0,     0,     1,     1,     1,     0,     0) \
    X(20, ExpressionFrame,            0, 0, 0,     0,     1,     1,     1,     1,     0) \
    X(21, CognitiveLoad,              1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(22, CognitiveLoadInputFeature,  1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(23, Timestamp,                  0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(24, SubscriptionList,           1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(25, ConnectionParameter,        0, 0, 0,     0,     0,     0,     0,     0,     0) \
    X(26, FacialEmg,                  1, 0, 0,     1,     0,     1,     1,     0,     0) \
    X(27, FacialEmgFrame,             1, 0, 0,     1,     0,     1,     1,     1,     0) \
    X(28, VSync,                      1, 0, 0,     1,     0,     1,     1,     0,     0) \
    X(29, SceneColor,                 1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(30, SceneColorFrame,            1, 0, 0,     1,     0,     1,     1,     1,     0) \
    X(31, DataVaultAction,            1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(32, DataVaultResult,            1, 0, 0,     1,     0,     1,     0,     0,     1) \
    X(33, ConnectionStatusSignal,     1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(34, ConnectionInfo,             1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(35, ConnectionInfoQuery,        1, 0, 0,     1,     0,     1,     0,     0,     0) \
    X(36, HeartRateVariability,       1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(37, CameraImage,                1, 0, 0,     1,     0,     1,     1,     0,     1) \
    X(38, IMU,                        1, 0, 0,     1,     0,     1,     1,     0,     0) \
    X(39, IMUFrame,                   1, 0, 0,     1,     0,     1,     1,     1,     1) \
    X(40, Audio,                      1, 1, 0,     1,     0,     1,     1,     0,     0) \
    X(41, AudioFrame,                 1, 1, 0,     1,     0,     1,     1,     1,     1) \
    X(42, SubscriptionResultList,     1, 0, 0,     1,     0,     1,     0,     0,     1) \
    X(43, SubscriptionAuth,           1, 1, 0,     1,     0,     1,     0,     0,     0)
// clang-format on

namespace Qelt::Senvara::Abi {

// Scoped, so that the enumerators (named like the message classes) stay out of the namespace.
enum class MessageType : std::uint32_t {
#define SENVARA_MESSAGE_TYPE_ENUMERATOR(value, name, ...) name = value,
    SENVARA_MESSAGE_TYPE_TABLE(SENVARA_MESSAGE_TYPE_ENUMERATOR)
#undef SENVARA_MESSAGE_TYPE_ENUMERATOR
};

// Plain conversions between a type and its number; any number passes through unchecked.
constexpr std::uint32_t toUnderlying(MessageType type) noexcept {
    return static_cast<std::uint32_t>(type);
}

constexpr MessageType toMessageType(std::uint32_t value) noexcept {
    return static_cast<MessageType>(value);
}

// Display name of every type in the table (all numbers up to the highest but 7 and 8). Built on first
// use, so other files' static initialisers may read it.
const std::unordered_map<MessageType, std::string>& messageTypeNames();

// The types a subscription of type 0 stands for, ascending; built on first use.
const std::set<MessageType>& subscribableMessageTypes();

// The ABI version this library implements.
inline constexpr semver::version currentAbiVersion{1, 1, 0};

class MessageTypeTraits {
public:
    struct MessageTraits {
        MessageType type = MessageType::null;
        semver::version minimumAbiVersion{0, 0, 0};
        bool active = false;
        bool experimental = false;
        bool hasMessageClass = false;
        bool isSensorData = false;
        bool isDataFrame = false;
    };

    // One entry per number from 0 to the highest number in the table.
    static constexpr std::size_t typeCount = [] {
        std::uint32_t highest = 0;
#define SENVARA_MESSAGE_TYPE_HIGHEST(value, ...) highest = std::max<std::uint32_t>(highest, value);
        SENVARA_MESSAGE_TYPE_TABLE(SENVARA_MESSAGE_TYPE_HIGHEST)
#undef SENVARA_MESSAGE_TYPE_HIGHEST
        return std::size_t{highest} + 1;
    }();

    static const std::array<MessageTraits, typeCount> traits;

    // The type a message class declares (its constant messageType, see GenericMessage.h); only classes
    // whose type the table marks as having a class compile.
    template <typename T>
    static constexpr MessageType typeOf() noexcept;

    // False for numbers beyond the table, for the ABI version 0.0.0 and for types no version supports.
    static bool isTypeSupported(const semver::version& abiVersion, MessageType type) noexcept;
    static std::set<MessageType> getSupportedTypes(const semver::version& abiVersion);

    static bool isActive(MessageType type) noexcept;
    static std::set<MessageType> getActiveTypes();
    static std::string getCurrentAbiVersion();
};

inline constexpr std::array<MessageTypeTraits::MessageTraits, MessageTypeTraits::typeCount>
    MessageTypeTraits::traits = [] {
        std::array<MessageTraits, typeCount> table{};
        for (std::size_t index = 0; index < table.size(); ++index) {
            table[index].type = toMessageType(static_cast<std::uint32_t>(index));
        }
#define SENVARA_MESSAGE_TYPE_TRAITS(value, name, abiMajor, abiMinor, abiPatch, active, experimental, \
                                    hasClass, sensorData, frame, subscribable)                       \
    table[value] = {MessageType::name, semver::version(abiMajor, abiMinor, abiPatch),                \
                    active != 0,       experimental != 0,                                            \
                    hasClass != 0,     sensorData != 0,                                              \
                    frame != 0};
        SENVARA_MESSAGE_TYPE_TABLE(SENVARA_MESSAGE_TYPE_TRAITS)
#undef SENVARA_MESSAGE_TYPE_TRAITS
        return table;
    }();

template <typename T>
constexpr MessageType MessageTypeTraits::typeOf() noexcept {
    constexpr std::uint32_t value = toUnderlying(T::messageType);
    static_assert(value < typeCount && traits[value].hasMessageClass,
                  "the message type a class declares must be marked as having a class in the table");
    return T::messageType;
}

template <typename T>
constexpr bool isType(MessageType type) noexcept {
    return type == MessageTypeTraits::typeOf<T>();
}

// The display name of a class's type; the fallback text is the system's own (misspelt) one.
template <typename T>
std::string getMessageTypeName() {
    std::string name = "unkownType";
    const auto& names = messageTypeNames();
    const auto found = names.find(MessageTypeTraits::typeOf<T>());
    if (found != names.end()) {
        name = found->second;
    }
    return name;
}

}  // namespace Qelt::Senvara::Abi
