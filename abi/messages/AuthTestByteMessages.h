#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "abi/messages/GenericMessage.h"
#include "abi/messages/Subscriptions.h"

// The subscription-authorization exchange, the channel test package and the byte message.
namespace Qelt::Senvara::Abi {

// The step of an authorization exchange.
enum class SubscriptionAuthType : std::int32_t {
    UNKNOWN = 0,
    AUTH_REQUEST = 1,
    AUTH_RESPONSE = 2,
    QUERY_REQUEST = 3,
    QUERY_RESPONSE = 4,
    DELETE_REQUEST = 5,
    DELETE_RESPONSE = 6,
    IMPORT_REQUEST = 7,
    IMPORT_RESPONSE = 8,
    UPDATE_REQUEST = 9,
};

// One step of the authorization of a client program's subscriptions.
class SubscriptionAuth : public MessageClass<SubscriptionAuth> {
public:
    static constexpr MessageType messageType = MessageType::SubscriptionAuth;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool operator==(const SubscriptionAuth& other) const;

    std::string connectionId;
    std::string clientExeFilePath;
    std::string clientExeHash;
    std::string digitalCertificate;
    SubscriptionList subscriptionList;  // a whole message, with its own carried version
    SubscriptionResultType status = SubscriptionResultType::UNKNOWN;
    SubscriptionAuthType type = SubscriptionAuthType::UNKNOWN;
};

// Only the connection and the executable's path are printed.
std::ostream& operator<<(std::ostream& out, const SubscriptionAuth& auth);

// A list of numbers for testing a channel.
class TestPackage : public MessageClass<TestPackage> {
public:
    static constexpr MessageType messageType = MessageType::TestPackage;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    TestPackage() = default;
    TestPackage(const TestPackage&) = default;
    // The new object carries the class version, not the source's; the source is left empty.
    TestPackage(TestPackage&& other);
    TestPackage& operator=(const TestPackage&) = default;

    bool operator==(const TestPackage& other) const;

    std::vector<std::uint32_t> collection;
};

std::ostream& operator<<(std::ostream& out, const TestPackage& package);

// An identifier and a text payload.
class ByteMessage : public MessageClass<ByteMessage> {
public:
    static constexpr MessageType messageType = MessageType::ByteMessage;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    ByteMessage() = default;
    ByteMessage(std::string id, std::string message);

    bool operator==(const ByteMessage& other) const;

    std::string id;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const ByteMessage& message);

}  // namespace Qelt::Senvara::Abi
