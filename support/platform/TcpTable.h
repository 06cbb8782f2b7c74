#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

// The system's IPv4 TCP table and the processes behind its sockets, read from /proc.
namespace Qelt::Utils::Platform {

struct TcpTableRow {
    std::uint16_t localPort;  // host order
    bool listening;
    std::uint64_t socketInode;  // 0 when no socket is behind the row (TIME_WAIT, for instance)
};

// The rows in the kernel's table order; nothing when the table cannot be read.
std::optional<std::vector<TcpTableRow>> readTcpTable();

// For each socket inode, the id of a process that holds it open. Only processes whose descriptors
// this process may read are seen; sockets of others are absent from the result.
std::unordered_map<std::uint64_t, std::uint32_t> findSocketOwners(const std::vector<std::uint64_t>& inodes);

}  // namespace Qelt::Utils::Platform
