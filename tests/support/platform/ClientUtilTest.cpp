/*
 * Tests how ClientUtil maps a local TCP port to the owning process's id, executable path and
 * SHA-256 file digest, and how getFileSha256 handles files of several sizes and unreadable paths.
 * The port tests open loopback sockets in this process, and in one case hand a listener to a
 * forked child. Answers are compared with getpid and the running executable's path. readTcpTable
 * is polled until ownerless rows exist. The digest tests write files into a temporary directory.
 */
#include "support/utils/ClientUtil.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/platform/Process.h"
#include "support/platform/TcpTable.h"
#include "support/utils/TextHelpers.h"
#include "tests/common/LoopbackSocket.h"
#include "tests/common/TemporaryDirectory.h"
#include "tests/common/Unprivileged.h"

namespace Qelt::Utils {
namespace {

using Qelt::Senvara::Utils::toWideString;
using Qelt::Testing::LoopbackSocket;

const std::string emptyInputDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// A port that was free a moment ago: bound, then released.
std::uint16_t unusedPort() {
    LoopbackSocket socket = LoopbackSocket::listening();
    return socket.port();
}

// An inode of 0 marks a row with no owning socket, such as a connection in TIME_WAIT. An
// unreadable table counts as no such row.
bool hasRowWithoutOwner(std::uint16_t port) {
    const auto table = Platform::readTcpTable();
    return table && std::any_of(table->begin(), table->end(), [port](const Platform::TcpTableRow& row) {
               return row.localPort == port && row.socketInode == 0;
           });
}

TEST(ClientUtilByPortTest, UnusedPortGivesNothing) {
    const ClientUtil util;
    const std::uint16_t port = unusedPort();
    // "No process" shows as zero, an empty wide path and an empty digest, all at once.
    EXPECT_EQ(0u, util.getProcessIdByPort(port));
    EXPECT_EQ(L"", util.getProcessPathByPort(port));
    EXPECT_EQ("", util.getProcessHashByPort(port));
}

TEST(ClientUtilByPortTest, ListenerOfThisProcessGivesItsIdPathAndDigest) {
    const ClientUtil util;
    const LoopbackSocket listener = LoopbackSocket::listening();
    EXPECT_EQ(static_cast<std::uint32_t>(getpid()), util.getProcessIdByPort(listener.port()));
    const std::wstring path = util.getProcessPathByPort(listener.port());
    EXPECT_EQ(toWideString(Platform::executablePath()), path);
    const std::string digest = util.getProcessHashByPort(listener.port());
    // 64 hex characters make a SHA-256 digest. It must equal the file form's answer for the same
    // path.
    EXPECT_EQ(64u, digest.size());
    EXPECT_EQ(util.getFileSha256(path), digest);
}

// The three connections are closed first from the accepted side, which leaves ownerless rows on
// the listener's own port. The lookup must skip them and still find this process. Once the
// listener closes, only those rows remain, and the lookup reports nothing.
TEST(ClientUtilByPortTest, ClosedConnectionsWithoutOwnerDoNotHideTheListener) {
    const ClientUtil util;
    LoopbackSocket listener = LoopbackSocket::listening();
    const std::uint16_t port = listener.port();
    for (int i = 0; i < 3; ++i) {
        LoopbackSocket client = LoopbackSocket::connectedTo(port);
        LoopbackSocket accepted = listener.accept();
        accepted.close();  // the side that closes first waits in TIME_WAIT on the listener's port
        client.close();
    }
    // Ownerless rows can show up after a delay, so this polls up to 100 times 10 ms before
    // asserting.
    for (int attempt = 0; attempt < 100 && !hasRowWithoutOwner(port); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(hasRowWithoutOwner(port));
    EXPECT_EQ(static_cast<std::uint32_t>(getpid()), util.getProcessIdByPort(port));

    listener.close();
    EXPECT_EQ(0u, util.getProcessIdByPort(port));
    EXPECT_EQ(L"", util.getProcessPathByPort(port));
}

// After fork the child holds copies of every socket and closes all but the listener. Once the
// parent also closes its listener, the child owns the only listener, while the parent still holds
// the accepted connection on that port. The lookup must name the child.
TEST(ClientUtilByPortTest, ListenerInAnotherProcessWinsOverAnAcceptedConnection) {
    const ClientUtil util;
    LoopbackSocket listener = LoopbackSocket::listening();
    LoopbackSocket client = LoopbackSocket::connectedTo(listener.port());
    LoopbackSocket accepted = listener.accept();
    int ready[2];
    int release[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(release));
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    // The child blocks on the release pipe, keeping its listener alive until the parent has
    // looked. _exit skips the forked copy's test teardown and exit handlers.
    if (child == 0) {
        accepted.close();
        client.close();
        char byte = 0;
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    // Waits until the child has closed its copies, so the parent's lookup sees only the child's
    // listener.
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    const std::uint16_t port = listener.port();
    listener.close();
    EXPECT_EQ(static_cast<std::uint32_t>(child), util.getProcessIdByPort(port));
    // Lets the child end, then reaps it so no zombie is left.
    ASSERT_EQ(1, write(release[1], &byte, 1));
    waitpid(child, nullptr, 0);
    for (int descriptor : {ready[0], ready[1], release[0], release[1]}) {
        close(descriptor);
    }
}

class FileSha256Test : public ::testing::Test {
protected:
    std::wstring writeFile(const std::string& name, const std::string& content) {
        const std::filesystem::path path = directory.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return toWideString(path.string());
    }

    // A fixed, non-uniform byte sequence ((i * 7 + 3) mod 256: 3, 10, 17, ...), so each size has
    // one known digest.
    static std::string pattern(std::size_t size) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 7 + 3) % 256);
        }
        return bytes;
    }

    Qelt::Testing::TemporaryDirectory directory;
    ClientUtil util;
};

struct DigestCase {
    const char* name;
    std::size_t size;
    const char* digest;
};

void PrintTo(const DigestCase& c, std::ostream* os) {
    *os << c.name;
}

class FileSha256SizeTest : public FileSha256Test, public ::testing::WithParamInterface<DigestCase> {};

TEST_P(FileSha256SizeTest, EqualsTheStandardDigest) {
    EXPECT_EQ(GetParam().digest, util.getFileSha256(writeFile("data.bin", pattern(GetParam().size))));
}

// Sizes of 0 bytes, 1048576 bytes (one chunk, as the case names put it) and one byte more. They
// check input ending exactly at that size and input spilling a single byte past it.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FileSha256SizeTest,
    ::testing::Values(
        DigestCase{"Empty", 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        DigestCase{"OneChunk", 1048576, "172c15dc2e12b50e523d8e657cbe7fbb11c1053252bbf1e1431077d57d8128fd"},
        DigestCase{"OneChunkAndOneByte", 1048577,
                   "75059752ce0b546127d584a3992627babb59950933c6d82d10ad46fec48e7c96"}),
    [](const auto& info) { return std::string(info.param.name); });

// The non-ASCII UTF-8 file name must survive the trip through a wide string.
TEST_F(FileSha256Test, KnownTextAndNonAsciiFileName) {
    EXPECT_EQ("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
              util.getFileSha256(writeFile("d\xc3\xa4t\xc3\xa4.txt", "abc")));
}

TEST_F(FileSha256Test, UnreadableFilesHaveNoDigest) {
    // An empty path, a missing file and a directory give no digest. So does a lone surrogate
    // 0xD800, which has no UTF-8 form.
    EXPECT_EQ("", util.getFileSha256(L""));
    EXPECT_EQ("", util.getFileSha256(toWideString((directory.path() / "missing").string())));
    EXPECT_EQ("", util.getFileSha256(toWideString(directory.string())));
    // Opens, then fails on the first read: the digest of empty input would be wrong.
    EXPECT_EQ("", util.getFileSha256(L"/proc/self/mem"));
    EXPECT_EQ("", util.getFileSha256(std::wstring(1, static_cast<wchar_t>(0xD800))));
}

// Runs unprivileged, since the superuser could read the file despite its permissions being
// removed.
TEST_F(FileSha256Test, FileWithoutReadRightHasNoDigest) {
    Qelt::Testing::runUnprivileged({directory.path()}, [this] {
        const std::wstring path = writeFile("secret", "abc");
        std::filesystem::permissions(directory.path() / "secret", std::filesystem::perms::none);
        EXPECT_EQ("", util.getFileSha256(path));
    });
}

}  // namespace
}  // namespace Qelt::Utils
