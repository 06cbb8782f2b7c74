/*
 * Answers lookups against the message-type table: it builds the name and subscribable-type tables
 * lazily, and reads ABI-support and activity from the constexpr traits array. Queries by number
 * check the index against typeCount before indexing, so numbers beyond the last row read as
 * unsupported and inactive. Queries that return sets scan every entry, including the empty ones
 * for 7 and 8, whose 0.0.0 minimum and false flags keep them out.
 */
#include "abi/messages/MessageTypes.h"

namespace Qelt::Senvara::Abi {

const std::unordered_map<MessageType, std::string>& messageTypeNames() {
    static const std::unordered_map<MessageType, std::string> names = {
#define SENVARA_MESSAGE_TYPE_NAME(value, name, ...) {MessageType::name, #name},
        SENVARA_MESSAGE_TYPE_TABLE(SENVARA_MESSAGE_TYPE_NAME)
#undef SENVARA_MESSAGE_TYPE_NAME
    };
    return names;
}

const std::set<MessageType>& subscribableMessageTypes() {
    // Built once by an immediately called lambda; C++ makes the initialisation of a function-local
    // static thread-safe.
    static const std::set<MessageType> types = [] {
        std::set<MessageType> chosen;
#define SENVARA_MESSAGE_TYPE_SUBSCRIBABLE(value, name, abiMajor, abiMinor, abiPatch, active, experimental, \
                                          hasClass, sensorData, frame, subscribable)                       \
    if (subscribable != 0) {                                                                               \
        chosen.insert(MessageType::name);                                                                  \
    }
        SENVARA_MESSAGE_TYPE_TABLE(SENVARA_MESSAGE_TYPE_SUBSCRIBABLE)
#undef SENVARA_MESSAGE_TYPE_SUBSCRIBABLE
        return chosen;
    }();
    return types;
}

namespace {

constexpr semver::version noAbiVersion{0, 0, 0};

// A minimum of 0.0.0 means that no ABI version supports the type.
bool supportedFrom(const MessageTypeTraits::MessageTraits& entry, const semver::version& abiVersion) {
    // For example, Audio's minimum is 1.1.0, so it is supported at ABI 1.1.0 but not at 1.0.0;
    // Expression's 0.0.0 minimum excludes it at every version.
    return entry.minimumAbiVersion != noAbiVersion && entry.minimumAbiVersion <= abiVersion;
}

template <typename Predicate>
std::set<MessageType> typesWhere(Predicate predicate) {
    std::set<MessageType> types;
    for (const auto& entry : MessageTypeTraits::traits) {
        if (predicate(entry)) {
            types.insert(entry.type);
        }
    }
    return types;
}

}  // namespace

bool MessageTypeTraits::isTypeSupported(const semver::version& abiVersion, MessageType type) noexcept {
    const std::uint32_t index = toUnderlying(type);
    // Checking the number first keeps traits[index] in range: with 43 as the highest row,
    // typeCount is 44, so 44 and above return false.
    if (index >= typeCount || abiVersion == noAbiVersion) {
        return false;
    }
    return supportedFrom(traits[index], abiVersion);
}

std::set<MessageType> MessageTypeTraits::getSupportedTypes(const semver::version& abiVersion) {
    // Needs no separate 0.0.0 test: supportedFrom already rejects entries whose minimum is 0.0.0,
    // so an ABI version of 0.0.0 yields an empty set.
    return typesWhere([&abiVersion](const MessageTraits& entry) { return supportedFrom(entry, abiVersion); });
}

bool MessageTypeTraits::isActive(MessageType type) noexcept {
    const std::uint32_t index = toUnderlying(type);
    return index < typeCount && traits[index].active;
}

std::set<MessageType> MessageTypeTraits::getActiveTypes() {
    return typesWhere([](const MessageTraits& entry) { return entry.active; });
}

std::string MessageTypeTraits::getCurrentAbiVersion() {
    return semver::to_string(currentAbiVersion);
}

}  // namespace Qelt::Senvara::Abi
