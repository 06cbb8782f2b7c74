/*
 * Reads the kernel's IPv4 TCP table and finds which processes own given sockets. readTcpTable
 * turns each line of /proc/net/tcp into a local port, a listening flag and a socket inode;
 * findSocketOwners then walks each process's descriptor links in /proc, matching "socket:[inode]"
 * targets against the wanted inodes.
 */
#include "support/platform/TcpTable.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace Qelt::Utils::Platform {
namespace {

constexpr unsigned listenState = 0x0A;

// Succeeds only when the whole text is consumed: "1F90" in base 16 gives 8080, while "12x" or an
// empty text fails.
template <typename Number>
bool parseNumber(const std::string& text, Number& number, int base) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number, base);
    return result.ec == std::errc() && result.ptr == end;
}

// One line: "sl: local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode ...".
std::optional<TcpTableRow> parseRow(const std::string& line) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
          inode)) {
        return std::nullopt;
    }
    // The local address is "address:port" in hexadecimal, so "0100007F:1F90" gives port 8080; the
    // address part is not kept.
    const std::size_t colon = local.find(':');
    TcpTableRow row{};
    unsigned stateNumber = 0;
    if (colon == std::string::npos || !parseNumber(local.substr(colon + 1), row.localPort, 16) ||
        !parseNumber(state, stateNumber, 16) || !parseNumber(inode, row.socketInode, 10)) {
        return std::nullopt;
    }
    row.listening = stateNumber == listenState;
    return row;
}

std::optional<std::uint64_t> socketInodeOf(const std::filesystem::path& descriptor) {
    char target[64];
    // readlink adds no terminator, so the length bounds the text; a target too long for the buffer
    // is truncated and then fails the checks below.
    const ssize_t length = readlink(descriptor.c_str(), target, sizeof target - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    const std::string text(target, static_cast<std::size_t>(length));
    const std::string prefix = "socket:[";
    std::uint64_t inode = 0;
    if (text.compare(0, prefix.size(), prefix) != 0 || text.back() != ']' ||
        !parseNumber(text.substr(prefix.size(), text.size() - prefix.size() - 1), inode, 10)) {
        return std::nullopt;
    }
    return inode;
}

}  // namespace

std::optional<std::vector<TcpTableRow>> readTcpTable() {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // The first line is the column header and is skipped; lines that do not parse are dropped.
    if (!table || !std::getline(table, line)) {
        return std::nullopt;
    }
    std::vector<TcpTableRow> rows;
    while (std::getline(table, line)) {
        if (std::optional<TcpTableRow> row = parseRow(line)) {
            rows.push_back(*row);
        }
    }
    return rows;
}

std::unordered_map<std::uint64_t, std::uint32_t> findSocketOwners(const std::vector<std::uint64_t>& inodes) {
    std::unordered_map<std::uint64_t, std::uint32_t> owners;
    std::error_code error;
    for (std::filesystem::directory_iterator process("/proc", error), end; !error && process != end;
         process.increment(error)) {
        std::uint32_t processId = 0;
        // Only numeric entries of /proc are processes.
        if (!parseNumber(process->path().filename().string(), processId, 10)) {
            continue;
        }
        std::error_code descriptorError;
        // A descriptor directory that cannot be read, as for another user's process, just ends
        // this inner loop.
        for (std::filesystem::directory_iterator descriptor(process->path() / "fd", descriptorError);
             !descriptorError && descriptor != end; descriptor.increment(descriptorError)) {
            const std::optional<std::uint64_t> inode = socketInodeOf(descriptor->path());
            if (inode && std::find(inodes.begin(), inodes.end(), *inode) != inodes.end()) {
                // emplace keeps the first owner found when several processes share a socket.
                owners.emplace(*inode, processId);
            }
        }
        // Stops early once every wanted inode has an owner.
        if (owners.size() == inodes.size()) {
            break;
        }
    }
    return owners;
}

}  // namespace Qelt::Utils::Platform
