#pragma once

#include <ostream>
#include <string>

#include "support/utils/Uuid.h"

// The name of one end of a channel: a connection name and a UUID, written name + "_" + uuid. It sits
// with the support utilities, below the messaging layer that uses it, because the UUIDs check their
// texts with its isValidUuid.
namespace Qelt::Senvara::Abi {

class ConnectionIdentifier {
public:
    // Throws std::invalid_argument when either part is empty or the uuid is malformed.
    ConnectionIdentifier(std::string name, std::string uuid);
    // Parses a text form; the last "_" separates name and uuid, since a uuid never holds one.
    explicit ConnectionIdentifier(std::string text);
    ConnectionIdentifier(std::string name, const Qelt::Utils::IUuid& uuid);

    std::string getName() const { return name_; }
    std::string getUuid() const { return uuid_; }
    static std::string getSeparator() { return "_"; }
    std::string toString() const;

    // True when the text is a name, "_" and a valid uuid. The name part is not checked further.
    static bool isConnectionIdentifierString(const std::string& text);

private:
    std::string name_;
    std::string uuid_;  // kept as given, letters of either case
};

// Equality compares both parts; order compares the text forms.
bool operator==(const ConnectionIdentifier& left, const ConnectionIdentifier& right);
bool operator!=(const ConnectionIdentifier& left, const ConnectionIdentifier& right);
bool operator<(const ConnectionIdentifier& left, const ConnectionIdentifier& right);
bool operator>(const ConnectionIdentifier& left, const ConnectionIdentifier& right);
bool operator<=(const ConnectionIdentifier& left, const ConnectionIdentifier& right);
bool operator>=(const ConnectionIdentifier& left, const ConnectionIdentifier& right);

// Comparisons with a text compare the identifier's text form with it.
bool operator==(const ConnectionIdentifier& left, const std::string& right);
bool operator!=(const ConnectionIdentifier& left, const std::string& right);
bool operator<(const ConnectionIdentifier& left, const std::string& right);
bool operator>(const ConnectionIdentifier& left, const std::string& right);
bool operator<=(const ConnectionIdentifier& left, const std::string& right);
bool operator>=(const ConnectionIdentifier& left, const std::string& right);

std::ostream& operator<<(std::ostream& out, const ConnectionIdentifier& identifier);

// True when the whole text is 8-4-4-4-12 hexadecimal digits of either case joined by "-".
bool isValidUuid(std::string text);
bool isValidUuid(const Qelt::Utils::IUuid& uuid);

}  // namespace Qelt::Senvara::Abi
