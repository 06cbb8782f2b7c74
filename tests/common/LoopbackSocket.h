#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace Qelt::Testing {

// An IPv4 TCP socket on 127.0.0.1, closed at the end.
class LoopbackSocket {
public:
    // A socket listening on a port the system picks.
    static LoopbackSocket listening() {
        LoopbackSocket socket;
        // Port 0 asks the system to pick a free port; port() reads back which one it chose.
        sockaddr_in address = loopback(0);
        // If bind or listen fails, the throw destroys the local object, which closes the
        // descriptor.
        if (bind(socket.descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(socket.descriptor_, 8) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        return socket;
    }

    // A socket connected to a listener on the port.
    static LoopbackSocket connectedTo(std::uint16_t port) {
        LoopbackSocket socket;
        sockaddr_in address = loopback(port);
        if (connect(socket.descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot connect on 127.0.0.1");
        }
        return socket;
    }

    // The source keeps -1, so its destructor's close() does nothing.
    LoopbackSocket(LoopbackSocket&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    LoopbackSocket& operator=(LoopbackSocket&&) = delete;
    ~LoopbackSocket() { close(); }

    LoopbackSocket accept() const {
        const int accepted = ::accept(descriptor_, nullptr, nullptr);
        if (accepted < 0) {
            throw std::runtime_error("cannot accept");
        }
        return LoopbackSocket(accepted);
    }

    std::uint16_t port() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Reads the locally bound address; sin_port is in network order, so ntohs turns it into
        // the number a client passes to connectedTo().
        getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    // Calling it twice, or before the destructor, closes only once because -1 marks a closed
    // socket.
    void close() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

private:
    // SOCK_CLOEXEC keeps the descriptor out of any program the process starts through exec or
    // posix_spawn.
    LoopbackSocket() : descriptor_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (descriptor_ < 0) {
            throw std::runtime_error("cannot make a socket");
        }
    }
    explicit LoopbackSocket(int descriptor) : descriptor_(descriptor) {}

    static sockaddr_in loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    int descriptor_;
};

}  // namespace Qelt::Testing
