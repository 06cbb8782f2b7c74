#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/MessageTypes.h"
#include "abi/messages/MessageVersion.h"
#include "abi/messages/SemanticVersion.h"
#include "abi/messages/SensorInfo.h"
#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

// What a client wants: one message type (type 0 stands for every subscribable type), from which
// sensor, for which subscriber, in which version range.
class Subscription {
public:
    Subscription();
    Subscription(MessageType type, const SensorInfo& sensorInfo, const std::string& sender,
                 const MessageVersionSemantic& versionSemantic);
    Subscription(const Subscription&) = default;
    Subscription& operator=(const Subscription&) = default;
    virtual ~Subscription() = default;

    // Any sensor, no sender, any version.
    template <typename T>
    static Subscription forType() {
        return Subscription(MessageTypeTraits::typeOf<T>(), SensorInfo(), std::string(), anyMessageVersion());
    }

    const MessageType& getType() const { return type_; }
    const SensorInfo& getSensorInfo() const { return sensorInfo_; }
    const std::string& getSender() const { return sender_; }
    const MessageVersionSemantic& getVersionSemantic() const { return versionSemantic_; }
    bool isWildcard() const { return type_ == MessageType::null; }

    void setType(const MessageType& value) { type_ = value; }
    void setSensorInfo(const SensorInfo& value) { sensorInfo_ = value; }
    void setSender(const std::string& value) { sender_ = value; }
    void setVersionSemantic(const MessageVersionSemantic& value) { versionSemantic_ = value; }

    // Ranges compare by their texts: two texts that admit the same versions still differ.
    bool operator==(const Subscription& other) const;

    std::string toString() const;

private:
    MessageType type_;
    SensorInfo sensorInfo_;
    std::string sender_;
    MessageVersionSemantic versionSemantic_;
};

SENVARA_STREAM_TO_STRING(Subscription)

// The subscriptions a client sends, in the order it gave them.
class SubscriptionList : public MessageClass<SubscriptionList> {
public:
    static constexpr MessageType messageType = MessageType::SubscriptionList;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    std::vector<Subscription>& getSubscriptions() { return subscriptions_; }
    const std::vector<Subscription>& getSubscriptions() const { return subscriptions_; }
    void setSubscriptions(const std::vector<Subscription>& value) { subscriptions_ = value; }

    bool operator==(const SubscriptionList& other) const;

    // A count line, then one line per subscription.
    std::string toString() const;

private:
    std::vector<Subscription> subscriptions_;
};

SENVARA_STREAM_TO_STRING(SubscriptionList)

enum class SubscriptionResultType : std::int32_t { UNKNOWN = 0, REJECTED = 1, PENDING = 2, APPROVED = 3 };

enum class SubscriptionResultErrorType : std::int32_t {
    UNKNOWN_ERROR = 0,
    SUCCESS_NO_ERROR = 1,
    REJECTED_BY_USER_ERROR = 3,
    SPECIFIED_VERSION_NOT_AVAILABLE_ERROR = 4,
    MESSAGE_NOT_SUPPORTED = 5,
    LEGACY_SUBSCRIPTION_NOT_CHECKED = 6
};

// The runtime's verdict on one subscription.
struct SubscriptionResult {
    SubscriptionResult();
    SubscriptionResult(SubscriptionResultType result, SubscriptionResultErrorType error,
                       Subscription subscription);

    bool operator==(const SubscriptionResult& other) const;

    // Values without a text print as empty texts.
    std::string toString() const;

    SubscriptionResultType result;
    SubscriptionResultErrorType error;
    Subscription subscription;
};

SENVARA_STREAM_TO_STRING(SubscriptionResult)

// The runtime's verdicts, one per subscription.
class SubscriptionResultList : public MessageClass<SubscriptionResultList> {
public:
    static constexpr MessageType messageType = MessageType::SubscriptionResultList;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    std::vector<SubscriptionResult>& getSubscriptionResults() { return subscriptionResults_; }
    const std::vector<SubscriptionResult>& getSubscriptionResults() const { return subscriptionResults_; }
    void setSubscriptionResults(const std::vector<SubscriptionResult>& value) {
        subscriptionResults_ = value;
    }

    bool operator==(const SubscriptionResultList& other) const;

    // A count line, then one line per result.
    std::string toString() const;

private:
    std::vector<SubscriptionResult> subscriptionResults_;
};

SENVARA_STREAM_TO_STRING(SubscriptionResultList)

// Replaces every subscription of type 0, in its place, by one copy per type of the set (ascending),
// and keeps every other subscription. The result carries the class version, not the input's.
SubscriptionList expandSubscriptions(const SubscriptionList& list, const std::set<MessageType>& types);
// ... over the subscribable types.
SubscriptionList expandSubscriptions(const SubscriptionList& list);
// ... over the types a runtime of that ABI version supports.
SubscriptionList expandSubscriptionsForAbiVersion(const SubscriptionList& list,
                                                  const semver::version& abiVersion);

// One subscription to everything (type 0, any sensor, any version), and its expansion.
std::shared_ptr<SubscriptionList> getWildcardSubscriptionList();
SubscriptionList getExpandedWildcardSubscriptionList();

}  // namespace Qelt::Senvara::Abi
