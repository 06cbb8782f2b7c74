/*
 * Answers questions about the process behind a local TCP port by chaining platform reads. The TCP
 * table gives socket inodes for the port, the owner search maps them to a process id, the id gives
 * an executable path, and the file at that path gives a SHA-256 digest. Each step turns failure
 * into 0 or empty text and passes it on, so getProcessHashByPort gives empty text when any link
 * breaks.
 */
#include "support/utils/ClientUtil.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "support/platform/Process.h"
#include "support/platform/Sha256.h"
#include "support/platform/TcpTable.h"
#include "support/utils/TextHelpers.h"

namespace Qelt::Utils {
namespace {

// Files are hashed in 1 MiB pieces, so memory use does not grow with file size.
constexpr std::size_t hashChunkSize = 1048576;

}  // namespace

std::uint32_t ClientUtil::getProcessIdByPort(std::uint16_t port) const {
    const std::optional<std::vector<Platform::TcpTableRow>> table = Platform::readTcpTable();
    if (!table) {
        return 0;
    }
    std::vector<Platform::TcpTableRow> rows;
    std::copy_if(
        table->begin(), table->end(), std::back_inserter(rows),
        [port](const Platform::TcpTableRow& row) { return row.localPort == port && row.socketInode != 0; });
    // A connection without an owner of its own must not hide the listener, so listening rows go first.
    std::stable_partition(rows.begin(), rows.end(),
                          [](const Platform::TcpTableRow& row) { return row.listening; });
    // The partition is stable, so kernel order holds within listeners and within the rest. For an
    // established row (inode 5) before a listening row (inode 9), the order becomes 9, 5.
    std::vector<std::uint64_t> inodes;
    std::transform(rows.begin(), rows.end(), std::back_inserter(inodes),
                   [](const Platform::TcpTableRow& row) { return row.socketInode; });
    if (inodes.empty()) {
        return 0;
    }
    const auto owners = Platform::findSocketOwners(inodes);
    // The first inode in that order with a visible owner decides, so a listener owned by process
    // 100 gives 100 even when inode 5 has an owner too.
    for (std::uint64_t inode : inodes) {
        if (const auto owner = owners.find(inode); owner != owners.end()) {
            return owner->second;
        }
    }
    return 0;
}

std::wstring ClientUtil::getProcessPathByPort(std::uint16_t port) const {
    const std::string path = Platform::processExecutablePath(getProcessIdByPort(port));
    try {
        return Qelt::Senvara::Utils::toWideString(path);
    } catch (const std::range_error&) {
        return {};
    }
}

std::string ClientUtil::getFileSha256(const std::wstring& path) const {
    if (path.empty()) {
        return {};
    }
    std::string narrowPath;
    try {
        narrowPath = Qelt::Senvara::Utils::toNarrowString(path);
    } catch (const std::range_error&) {
        return {};
    }
    Platform::Sha256 hash;
    // A file that cannot be opened, or fails while being read, has no digest: hashing what was read
    // would give the digest of empty input or of a prefix.
    std::ifstream file(narrowPath, std::ios::binary);
    if (!file.is_open() || !hash.isGood()) {
        return {};
    }
    std::vector<char> chunk(hashChunkSize, 0);
    while (file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read is usually short: it sets eof and fail, yet gcount still counts its bytes,
        // so they are hashed before the loop ends. An empty file hashes as empty input.
        const std::streamsize count = file.gcount();
        if (count > 0 && !hash.update(chunk.data(), static_cast<std::size_t>(count))) {
            return {};
        }
    }
    // Leaving the loop without eof, or with bad set, means reading stopped on an error rather than
    // at the file's end.
    if (file.bad() || !file.eof()) {
        return {};
    }
    return hash.finishHex().value_or(std::string());
}

std::string ClientUtil::getProcessHashByPort(std::uint16_t port) const {
    return getFileSha256(getProcessPathByPort(port));
}

}  // namespace Qelt::Utils
