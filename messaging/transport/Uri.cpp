/*
 * Parses and checks endpoint texts once, at construction, and keeps the protocol, address and port
 * as spans into the stored text, so the accessors only cut substrings. Every constructor goes
 * through validate, which bounds the length, matches the general pattern and checks the port
 * range. NetworkUri then matches the whole text again against a stricter pattern that allows only
 * localhost, "*" or a dotted IPv4 host. One static table maps protocol kinds to names, and it is
 * searched in both directions.
 */
#include "messaging/transport/Uri.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <stdexcept>

namespace Qelt::Senvara::MessagingSystem {

namespace {

// The protocol group is a single run of letters: the form "([a-z]+)+" accepts the same texts with the
// same captures but backtracks exponentially on a long run of letters that does not match.
const std::regex& uriPattern() {
    // Group 1 is the protocol, 2 the address and 3 the port digits. The lookahead lets the colon
    // be consumed only when digits follow. Being a function-local static, the pattern is compiled
    // once.
    static const std::regex pattern(
        R"(^([a-z]+)(?:://)(\*|[\d|\w|.|_|{|\-|}|\+]+)(?::(?=[\d]+))?([\d]+)?$)", std::regex::ECMAScript);
    return pattern;
}

const std::regex& networkUriPattern() {
    static const std::regex pattern(
        R"(^([a-z]+)(?:://)(localhost|\*|(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?))(?::(?=[\d]+))?([\d]+)?$)",
        std::regex::ECMAScript);
    return pattern;
}

[[noreturn]] void throwInvalidUri(const std::string& text) {
    throw std::invalid_argument("The given URI is not valid, it was: " + text);
}

bool isValidPort(long port) {
    return port >= 0 && port <= 65535;
}

}  // namespace

const std::map<TransportProtocolHelper::Type, std::string>& TransportProtocolHelper::getNames() {
    static const std::map<Type, std::string> names{
        {Type::UNKNOWN, unknownProtocolName},
        {Type::INPROC, inprocProtocolName},
        {Type::IPC, ipcProtocolName},
        {Type::TCP, tcpProtocolName},
    };
    return names;
}

std::string TransportProtocolHelper::getName(Type type) {
    const auto& names = getNames();
    const auto found = names.find(type);
    return found == names.end() ? std::string(unknownProtocolName) : found->second;
}

// A null pointer becomes the empty text, which the pattern then refuses because the protocol needs
// at least one letter.
Uri::Uri(const char* text) : uri_(text == nullptr ? "" : text) {
    validate();
}

Uri::Uri(const std::string& text) : uri_(text) {
    validate();
}

Uri::Uri(TransportProtocolHelper::Type type, const std::string& address)
    : uri_(TransportProtocolHelper::getName(type) + protocolSeparator + address) {
    validate();
}

void Uri::validate() {
    // The length is checked before the match, so the matcher never sees an overlong text.
    if (uri_.size() > maxLength) {
        throwInvalidUri(uri_);
    }
    std::smatch match;
    if (!std::regex_match(uri_, match, uriPattern())) {
        throwInvalidUri(uri_);
    }
    // Positions are stored instead of copies. Copies and moves are defaulted, so they carry the
    // spans together with the text they index.
    protocol_ = {static_cast<std::size_t>(match.position(1)), static_cast<std::size_t>(match.length(1))};
    address_ = {static_cast<std::size_t>(match.position(2)), static_cast<std::size_t>(match.length(2))};
    if (match[3].matched) {
        setPort(static_cast<std::size_t>(match.position(3)), static_cast<std::size_t>(match.length(3)));
    } else {
        // Without a port the span is empty, so getPortString gives "" and getPort throws.
        setPort(0, 0);
    }
}

void Uri::setPort(std::size_t position, std::size_t length) {
    if (length == 0) {
        port_ = {};
        return;
    }
    port_ = {position, length};
    const std::string text = cut(port_);
    const long port = std::strtol(text.c_str(), nullptr, 10);
    if (!isValidPort(port) || port < minPort_ || port > maxPort_) {
        throw std::invalid_argument("The given port is invalid, it must be greater than " +
                                    std::to_string(minPort_ - 1) + " and less than " +
                                    std::to_string(maxPort_ + 1) + ", but it was " + text);
    }
}

std::string Uri::toString() const {
    return uri_;
}

std::string Uri::getUri() const {
    return uri_;
}

char* Uri::toCString() const {
    // calloc zeroes the extra byte, which becomes the terminator after the memcpy.
    char* text = static_cast<char*>(std::calloc(uri_.size() + 1, 1));
    if (text == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(text, uri_.data(), uri_.size());
    return text;
}

TransportProtocolHelper::Type Uri::getTransportProtocol() const {
    const std::string protocol = getProtocol();
    // A linear search by name, the reverse of getName. A protocol the table lacks, such as "udp",
    // gives UNKNOWN.
    for (const auto& [type, name] : TransportProtocolHelper::getNames()) {
        if (name == protocol) {
            return type;
        }
    }
    return TransportProtocolHelper::Type::UNKNOWN;
}

std::string Uri::getProtocol() const {
    return cut(protocol_);
}

std::string Uri::getAddress() const {
    return cut(address_);
}

std::string Uri::getHost() const {
    // Same span as getAddress. The address group excludes ':', so it holds only the host, and the
    // port has its own group.
    return cut(address_);
}

int Uri::getPort() const {
    return std::stoi(getPortString());
}

std::string Uri::getPortString() const {
    return cut(port_);
}

NetworkUri::NetworkUri(const char* text) : Uri(text) {
    checkNetworkAddress();
}

NetworkUri::NetworkUri(const std::string& text) : Uri(text) {
    checkNetworkAddress();
}

NetworkUri::NetworkUri(TransportProtocolHelper::Type type, const std::string& host, std::uint16_t port)
    : Uri(type, host + ":" + std::to_string(port)) {
    checkNetworkAddress();
}

std::string NetworkUri::toString() const {
    return Uri::toString();
}

void NetworkUri::checkNetworkAddress() const {
    const std::string text = getUri();
    std::smatch match;
    // This runs after Uri's own checks, so the port is already in range. Only the host form is
    // tested again, and the length checks reject an empty protocol or host.
    if (!std::regex_match(text, match, networkUriPattern()) || match.length(1) == 0 || match.length(2) == 0) {
        throwInvalidUri(text);
    }
}

}  // namespace Qelt::Senvara::MessagingSystem
