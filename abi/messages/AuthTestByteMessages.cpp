/*
 * Implements equality and printing for the subscription-authorization, test-package and byte
 * messages. Each operator== first compares the shared message header through
 * GenericMessage::operator== and only then the class's own fields, so a mismatch in the header
 * makes the whole comparison false.
 */
#include "abi/messages/AuthTestByteMessages.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

bool SubscriptionAuth::operator==(const SubscriptionAuth& other) const {
    // The embedded lists count by their subscriptions only, not by their own type and version.
    return GenericMessage::operator==(other) && connectionId == other.connectionId &&
           subscriptionList.getSubscriptions() == other.subscriptionList.getSubscriptions() &&
           clientExeHash == other.clientExeHash && clientExeFilePath == other.clientExeFilePath &&
           status == other.status && type == other.type && digitalCertificate == other.digitalCertificate;
}

std::ostream& operator<<(std::ostream& out, const SubscriptionAuth& auth) {
    return out << "ConnectionId: " << auth.connectionId
               << ", Client EXE File Path: " << auth.clientExeFilePath;
}

// Delegating to the default constructor gives the new object a fresh header rather than the
// source's. The clear afterwards is needed because a moved-from vector is only left valid, not
// guaranteed empty.
TestPackage::TestPackage(TestPackage&& other) : TestPackage() {
    collection = std::move(other.collection);
    other.collection.clear();
}

bool TestPackage::operator==(const TestPackage& other) const {
    return GenericMessage::operator==(other) && collection == other.collection;
}

std::ostream& operator<<(std::ostream& out, const TestPackage& package) {
    TextForm form;
    form << "TestPackage: [" << joined(package.collection, ", ") << "]";
    return out << form.str();
}

ByteMessage::ByteMessage(std::string id, std::string message)
    : id(std::move(id)), message(std::move(message)) {}

bool ByteMessage::operator==(const ByteMessage& other) const {
    return GenericMessage::operator==(other) && id == other.id && message == other.message;
}

std::ostream& operator<<(std::ostream& out, const ByteMessage& message) {
    return out << "ByteMessage: (id=" << message.id << ", message=" << message.message << ")";
}

}  // namespace Qelt::Senvara::Abi
