#pragma once

#include <cstdint>
#include <string>

// Queries about the process that owns a local TCP port. Failures of the system give 0 or the empty
// text; nothing is cached, so every call asks the system again.
namespace Qelt::Utils {

class IClientUtil {
public:
    virtual ~IClientUtil() = default;
    virtual std::uint32_t getProcessIdByPort(std::uint16_t port) const = 0;
    virtual std::wstring getProcessPathByPort(std::uint16_t port) const = 0;
    virtual std::string getFileSha256(const std::wstring& path) const = 0;
    virtual std::string getProcessHashByPort(std::uint16_t port) const = 0;
};

class ClientUtil : public IClientUtil {
public:
    // The process owning the port in the IPv4 TCP table, 0 when none is seen. A listening socket
    // wins over other connections on the port; rows without an owner (TIME_WAIT) are passed over.
    std::uint32_t getProcessIdByPort(std::uint16_t port) const override;
    // The executable of that process; empty when there is none or it cannot be read.
    std::wstring getProcessPathByPort(std::uint16_t port) const override;
    // The SHA-256 of the file's contents as 64 lowercase hexadecimal digits; empty when the path is
    // empty or the file cannot be read to its end.
    std::string getFileSha256(const std::wstring& path) const override;
    std::string getProcessHashByPort(std::uint16_t port) const override;
};

}  // namespace Qelt::Utils
