/*
 * Builds and compares connection identifiers: a name and a UUID text joined by "_". Each
 * constructor checks its parts and throws std::invalid_argument on a bad one. toString rebuilds
 * the text form on each call. The ordering operators and every comparison with a plain string work
 * on that text.
 */
#include "support/utils/ConnectionIdentifier.h"

#include <stdexcept>

namespace Qelt::Senvara::Abi {
namespace {

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

ConnectionIdentifier::ConnectionIdentifier(std::string name, std::string uuid) {
    if (name.empty() || uuid.empty()) {
        throw std::invalid_argument("connection name and uuid must have values");
    }
    if (!isValidUuid(uuid)) {
        throw std::invalid_argument("not a valid uuid");
    }
    name_ = std::move(name);
    uuid_ = std::move(uuid);
}

ConnectionIdentifier::ConnectionIdentifier(std::string text) {
    if (!isConnectionIdentifierString(text)) {
        throw std::invalid_argument("string " + text + " is not a connectionIdentifier string");
    }
    // rfind takes the last "_", and a valid uuid holds none, so a name may contain "_".
    // "a_b_123e4567-e89b-12d3-a456-426614174000" splits into the name "a_b" and that uuid.
    const std::size_t separator = text.rfind(getSeparator());
    name_ = text.substr(0, separator);
    uuid_ = text.substr(separator + 1);
}

ConnectionIdentifier::ConnectionIdentifier(std::string name, const Qelt::Utils::IUuid& uuid) {
    if (name.empty()) {
        throw std::invalid_argument("connection name cannot be empyty");  // the system's text, as written
    }
    if (!isValidUuid(uuid)) {
        throw std::invalid_argument("invalid uuid");
    }
    name_ = std::move(name);
    uuid_ = uuid.toString();
}

std::string ConnectionIdentifier::toString() const {
    return name_ + getSeparator() + uuid_;
}

bool ConnectionIdentifier::isConnectionIdentifierString(const std::string& text) {
    const std::size_t separator = text.rfind(getSeparator());
    // A separator at 0 means an empty name, and one at the last place means an empty uuid. Both
    // are rejected, as is a text with no "_".
    if (separator == std::string::npos || separator == 0 || separator + 1 == text.size()) {
        return false;
    }
    return isValidUuid(text.substr(separator + 1));
}

// The uuid is compared as stored, case included, so identifiers that differ only in uuid case are
// unequal.
bool operator==(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return left.getName() == right.getName() && left.getUuid() == right.getUuid();
}
bool operator!=(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return !(left == right);
}
bool operator<(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return left.toString() < right.toString();
}
bool operator>(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return left.toString() > right.toString();
}
bool operator<=(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return left.toString() <= right.toString();
}
bool operator>=(const ConnectionIdentifier& left, const ConnectionIdentifier& right) {
    return left.toString() >= right.toString();
}

// The text is compared exactly, not parsed, so a uuid in other letter case or a different name
// split gives inequality.
bool operator==(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() == right;
}
bool operator!=(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() != right;
}
bool operator<(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() < right;
}
bool operator>(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() > right;
}
bool operator<=(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() <= right;
}
bool operator>=(const ConnectionIdentifier& left, const std::string& right) {
    return left.toString() >= right;
}

std::ostream& operator<<(std::ostream& out, const ConnectionIdentifier& identifier) {
    return out << identifier.toString();
}

bool isValidUuid(std::string text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // In 123e4567-e89b-12d3-a456-426614174000 the hyphens stand at indexes 8, 13, 18 and 23,
        // after groups of 8, 4, 4 and 4 digits, leaving 12 digits at 24 to 35.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenPlace ? text[i] != '-' : !isHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

bool isValidUuid(const Qelt::Utils::IUuid& uuid) {
    return isValidUuid(uuid.toString());
}

}  // namespace Qelt::Senvara::Abi
