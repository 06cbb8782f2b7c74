#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// Validated endpoint texts: protocol "://" address [":" port]. A Uri exists only when its text passed
// the checks, so its accessors only cut the text at positions found once.
namespace Qelt::Senvara::MessagingSystem {

inline constexpr char localHost[] = "localhost";
inline constexpr char anyAddress[] = "*";
inline constexpr char inprocProtocolName[] = "inproc";
inline constexpr char ipcProtocolName[] = "ipc";
inline constexpr char tcpProtocolName[] = "tcp";
inline constexpr char unknownProtocolName[] = "unknown";
inline constexpr char protocolSeparator[] = "://";

struct TransportProtocolHelper {
    enum class Type : int { UNKNOWN = 0, INPROC = 1, IPC = 2, TCP = 3 };

    // Kind to protocol name, in key order.
    static const std::map<Type, std::string>& getNames();
    // The name of the kind; "unknown" for a kind the table does not hold.
    static std::string getName(Type type);
};

class Uri {
public:
    // Longest text accepted. Endpoint texts come from the peer, and the pattern matcher recurses once
    // per character, so an unbounded text could exhaust the stack.
    static constexpr std::size_t maxLength = 2048;

    // Each throws std::invalid_argument "The given URI is not valid, it was: <text>" or the port error.
    explicit Uri(const char* text);
    explicit Uri(const std::string& text);
    // name of the kind + "://" + address, then validated.
    Uri(TransportProtocolHelper::Type type, const std::string& address);
    Uri(const Uri&) = default;
    Uri(Uri&&) = default;
    Uri& operator=(const Uri&) = default;
    Uri& operator=(Uri&&) = default;
    virtual ~Uri() = default;

    virtual std::string toString() const;
    virtual std::string getUri() const;
    // A malloc'd, NUL-terminated copy of the text; the caller frees it.
    virtual char* toCString() const;
    virtual TransportProtocolHelper::Type getTransportProtocol() const;
    virtual std::string getProtocol() const;
    virtual std::string getAddress() const;
    virtual std::string getHost() const;
    // std::stoi of the port text; throws std::invalid_argument when the URI has no port.
    virtual int getPort() const;
    // Empty when the URI has no port.
    virtual std::string getPortString() const;

    bool operator==(const Uri& other) const { return uri_ == other.uri_; }
    bool operator!=(const Uri& other) const { return uri_ != other.uri_; }

private:
    struct Span {
        std::size_t position = 0;
        std::size_t length = 0;
    };

    void validate();
    void setPort(std::size_t position, std::size_t length);
    std::string cut(const Span& span) const { return uri_.substr(span.position, span.length); }

    std::uint16_t minPort_ = 1;
    std::uint16_t maxPort_ = 65535;
    std::string uri_;
    Span protocol_;
    Span address_;
    Span port_;
};

// A Uri whose address is "localhost", "*" or a dotted IPv4 address.
class NetworkUri : public Uri {
public:
    explicit NetworkUri(const char* text);
    explicit NetworkUri(const std::string& text);
    // name of the kind + "://" + host + ":" + port.
    NetworkUri(TransportProtocolHelper::Type type, const std::string& host, std::uint16_t port);
    NetworkUri(const NetworkUri&) = default;
    NetworkUri(NetworkUri&&) = default;
    NetworkUri& operator=(const NetworkUri&) = default;
    NetworkUri& operator=(NetworkUri&&) = default;
    ~NetworkUri() override = default;

    std::string toString() const override;

private:
    void checkNetworkAddress() const;
};

}  // namespace Qelt::Senvara::MessagingSystem
