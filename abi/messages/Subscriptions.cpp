/*
 * Implements the subscription messages: single subscriptions, the lists a client sends, the
 * runtime's per-subscription results, and the expansion of wildcard subscriptions into concrete
 * types. Text forms are assembled through TextForm, with enum values turned into words by
 * function-local tables built on first use. Expansion walks a list in order over a given set of
 * types, which callers take either from the subscribable types or from the types one ABI version
 * supports. The wildcard helpers build a one-entry list from the default subscription and send it
 * down the same expansion path.
 */
#include "abi/messages/Subscriptions.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {
namespace {

// A value outside these four enumerators finds no entry and maps to the table's empty fallback
// instead of failing.
const std::string& textOf(SubscriptionResultType result) {
    static const ValueTexts<SubscriptionResultType> texts{{SubscriptionResultType::UNKNOWN, "Unknown"},
                                                          {SubscriptionResultType::REJECTED, "Rejected"},
                                                          {SubscriptionResultType::PENDING, "Pending"},
                                                          {SubscriptionResultType::APPROVED, "Approved"}};
    return texts(result);
}

// No fallback is given, so an unlisted error value, such as 2, prints as an empty string in
// SubscriptionResult::toString.
const std::string& textOf(SubscriptionResultErrorType error) {
    static const ValueTexts<SubscriptionResultErrorType> texts{
        {SubscriptionResultErrorType::UNKNOWN_ERROR, "Unknown error"},
        {SubscriptionResultErrorType::SUCCESS_NO_ERROR, "Success"},
        {SubscriptionResultErrorType::REJECTED_BY_USER_ERROR, "Rejected by user error"},
        {SubscriptionResultErrorType::SPECIFIED_VERSION_NOT_AVAILABLE_ERROR,
         "Specified version not available error"},
        {SubscriptionResultErrorType::MESSAGE_NOT_SUPPORTED, "Message not supported"},
        {SubscriptionResultErrorType::LEGACY_SUBSCRIPTION_NOT_CHECKED, "Legacy subscription not checked"}};
    return texts(error);
}

// "<label><count> messages:", then every item on a line of its own.
template <typename Item>
std::string listText(const char* label, const std::vector<Item>& items) {
    // Example: three items under "Subscription in total " give "Subscription in total 3 messages:"
    // and then three item lines; every line, the last included, ends with std::endl.
    TextForm form;
    form << label << std::to_string(static_cast<std::uint64_t>(items.size())) << " messages:" << std::endl;
    for (const Item& item : items) {
        form << item << std::endl;
    }
    return form.str();
}

}  // namespace

// Delegating here makes the default the wildcard: type null, empty sensor info, no sender, any
// version; getWildcardSubscriptionList depends on this.
Subscription::Subscription()
    : Subscription(MessageType::null, SensorInfo(), std::string(), anyMessageVersion()) {}

Subscription::Subscription(MessageType type, const SensorInfo& sensorInfo, const std::string& sender,
                           const MessageVersionSemantic& versionSemantic)
    : type_(type), sensorInfo_(sensorInfo), sender_(sender), versionSemantic_(versionSemantic) {}

bool Subscription::operator==(const Subscription& other) const {
    // The version ranges are compared by their text forms.
    return type_ == other.type_ && sender_ == other.sender_ && sensorInfo_ == other.sensorInfo_ &&
           versionSemantic_.toString() == other.versionSemantic_.toString();
}

std::string Subscription::toString() const {
    TextForm form;
    form << "Subscription: (type:";
    // Known types print by name; a type missing from messageTypeNames is written through
    // toUnderlying, which TextForm prints as a number even for small integer types.
    const auto name = messageTypeNames().find(type_);
    if (name != messageTypeNames().end()) {
        form << name->second;
    } else {
        form << toUnderlying(type_);
    }
    form << ", sensorInfo:" << sensorInfo_ << ", sender:" << sender_
         << ", version:" << versionSemantic_.toString() << ")";
    return form.str();
}

bool SubscriptionList::operator==(const SubscriptionList& other) const {
    // The base message part must match, and the subscriptions must match element by element in the
    // same order.
    return GenericMessage::operator==(other) && subscriptions_ == other.subscriptions_;
}

std::string SubscriptionList::toString() const {
    return listText("Subscription in total ", subscriptions_);
}

SubscriptionResult::SubscriptionResult()
    : SubscriptionResult(SubscriptionResultType::UNKNOWN, SubscriptionResultErrorType::UNKNOWN_ERROR,
                         Subscription()) {}

// The subscription is taken by value and moved in, so passing a temporary costs no second copy.
SubscriptionResult::SubscriptionResult(SubscriptionResultType result, SubscriptionResultErrorType error,
                                       Subscription subscription)
    : result(result), error(error), subscription(std::move(subscription)) {}

bool SubscriptionResult::operator==(const SubscriptionResult& other) const {
    return result == other.result && error == other.error && subscription == other.subscription;
}

std::string SubscriptionResult::toString() const {
    TextForm form;
    form << subscription << ", Result: " << textOf(result) << ", Error: " << textOf(error);
    return form.str();
}

bool SubscriptionResultList::operator==(const SubscriptionResultList& other) const {
    return GenericMessage::operator==(other) && subscriptionResults_ == other.subscriptionResults_;
}

std::string SubscriptionResultList::toString() const {
    return listText("SubscriptionResult in total ", subscriptionResults_);
}

SubscriptionList expandSubscriptions(const SubscriptionList& list, const std::set<MessageType>& types) {
    // A fresh list is built, so only the subscriptions of the input are carried over, not its
    // other message fields.
    SubscriptionList expanded;
    std::vector<Subscription>& subscriptions = expanded.getSubscriptions();
    for (const Subscription& subscription : list.getSubscriptions()) {
        // Non-wildcard subscriptions pass through unchanged and keep their position.
        if (!subscription.isWildcard()) {
            subscriptions.push_back(subscription);
            continue;
        }
        // Example: [A, wildcard, B] with types {1, 2} becomes [A, wildcard as 1, wildcard as 2,
        // B], each copy keeping sensor, sender and version; an empty set drops every wildcard.
        for (MessageType type : types) {
            subscriptions.push_back(subscription);
            subscriptions.back().setType(type);
        }
    }
    return expanded;
}

SubscriptionList expandSubscriptions(const SubscriptionList& list) {
    return expandSubscriptions(list, subscribableMessageTypes());
}

SubscriptionList expandSubscriptionsForAbiVersion(const SubscriptionList& list,
                                                  const semver::version& abiVersion) {
    return expandSubscriptions(list, MessageTypeTraits::getSupportedTypes(abiVersion));
}

std::shared_ptr<SubscriptionList> getWildcardSubscriptionList() {
    auto list = std::make_shared<SubscriptionList>();
    // emplace_back with no arguments runs the default constructor, which yields the wildcard
    // subscription.
    list->getSubscriptions().emplace_back();
    return list;
}

SubscriptionList getExpandedWildcardSubscriptionList() {
    // The shared list lives only for this call; the expansion is a separate value.
    return expandSubscriptions(*getWildcardSubscriptionList());
}

}  // namespace Qelt::Senvara::Abi
