/*
 * Table-driven tests of Uri and NetworkUri parsing. Each case gives a text and then either the
 * exact error it must raise, or the protocol, address, port and kind it must yield, along with
 * whether NetworkUri also accepts it. Every case runs under a ten-second bound through runBounded,
 * so a parse that hangs ends the run instead of stalling it. Separate tests cover building a URI
 * from a kind, copying and comparing by text, the freshly allocated C string, and the table of
 * protocol names.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "messaging/transport/Uri.h"
#include "tests/messaging/transport/TransportTestSupport.h"

namespace {

using Qelt::Senvara::MessagingSystem::NetworkUri;
using Qelt::Senvara::MessagingSystem::TransportProtocolHelper;
using Qelt::Senvara::MessagingSystem::Uri;
using Type = TransportProtocolHelper::Type;

// These texts must equal what() exactly, so any change to the messages in Uri breaks these tests.
std::string invalidUriText(const std::string& text) {
    return "The given URI is not valid, it was: " + text;
}

std::string invalidPortText(const std::string& port) {
    return "The given port is invalid, it must be greater than 0 and less than 65536, but it was " + port;
}

// The texts that reach Uri come partly from the peer, so every case also runs under a bound.
struct UriCase {
    std::string name;
    std::string text;
    std::string error;  // empty when the text is a valid Uri
    std::string protocol;
    std::string address;
    std::string port;
    // Refused cases keep UNKNOWN and the other empty fields, because only text and error are read
    // for them.
    Type type = Type::UNKNOWN;
    bool network = false;  // also a valid NetworkUri
};

// Lets gtest print a failing case by its name rather than dumping its fields.
void PrintTo(const UriCase& c, std::ostream* os) {
    *os << c.name;
}

std::string letters(std::size_t count) {
    return std::string(count, 'a');
}

UriCase refused(std::string name, std::string text, std::string error) {
    UriCase c;
    c.name = std::move(name);
    c.text = std::move(text);
    c.error = std::move(error);
    return c;
}

std::vector<UriCase> uriCases() {
    const std::string longestAddress = letters(Uri::maxLength - std::strlen("tcp://") - std::strlen(":1"));
    const std::string tooLong = "tcp://" + longestAddress + "a:1";
    // This text has no port and is far beyond the length limit; the case checks that it is refused
    // within the bound.
    const std::string hugeAddress = "tcp://" + letters(30000);
    // In the table, NetworkUri accepts only localhost, "*" and in-range dotted addresses. "udp" is
    // still a network URI even though its kind is UNKNOWN. A port too large for a long is reported
    // with the port text, not as an invalid URI.
    return {
        {"SessionEndpoint", "tcp://localhost:13352", "", "tcp", "localhost", "13352", Type::TCP, true},
        {"InprocWithoutPort", "inproc://0f8f-ab", "", "inproc", "0f8f-ab", "", Type::INPROC, false},
        {"AnyAddress", "tcp://*:5555", "", "tcp", "*", "5555", Type::TCP, true},
        {"LowestPort", "tcp://localhost:1", "", "tcp", "localhost", "1", Type::TCP, true},
        {"HighestPort", "tcp://localhost:65535", "", "tcp", "localhost", "65535", Type::TCP, true},
        {"HostName", "tcp://example.host:80", "", "tcp", "example.host", "80", Type::TCP, false},
        {"DottedAddress", "tcp://10.0.0.1:80", "", "tcp", "10.0.0.1", "80", Type::TCP, true},
        {"AddressOutOfRange", "tcp://256.0.0.1:80", "", "tcp", "256.0.0.1", "80", Type::TCP, false},
        {"AddressSymbols", "ipc://a_b|c{d}-e+f.g", "", "ipc", "a_b|c{d}-e+f.g", "", Type::IPC, false},
        {"OtherProtocol", "udp://localhost:9", "", "udp", "localhost", "9", Type::UNKNOWN, true},
        {"LongestText", "tcp://" + longestAddress + ":1", "", "tcp", longestAddress, "1", Type::TCP, false},
        // A valid URI that is no network URI, with a long protocol: the network check must refuse it in
        // time, without trying every way to split the letters.
        {"LongProtocolWithHostName", letters(60) + "://example.host:80", "", letters(60), "example.host", "80",
         Type::UNKNOWN, false},
        refused("PortZero", "tcp://localhost:0", invalidPortText("0")),
        refused("PortAboveRange", "tcp://localhost:65536", invalidPortText("65536")),
        refused("PortBeyondLong", "tcp://localhost:99999999999999999999999", invalidPortText("99999999999999999999999")),
        refused("ColonWithoutDigits", "tcp://localhost:", invalidUriText("tcp://localhost:")),
        refused("UpperCaseProtocol", "TCP://localhost:1", invalidUriText("TCP://localhost:1")),
        refused("SingleSlash", "tcp:/localhost", invalidUriText("tcp:/localhost")),
        refused("Blank", "tcp://local host:1", invalidUriText("tcp://local host:1")),
        refused("Empty", "", invalidUriText("")),
        refused("NoProtocol", "://localhost:1", invalidUriText("://localhost:1")),
        refused("TooLong", tooLong, invalidUriText(tooLong)),
        refused("LettersWithoutSeparator", letters(40), invalidUriText(letters(40))),
        refused("LettersThenBadSeparator", letters(40) + ":/x", invalidUriText(letters(40) + ":/x")),
        refused("HugeAddress", hugeAddress, invalidUriText(hugeAddress)),
    };
}

class UriTextTest : public ::testing::TestWithParam<UriCase> {};

TEST_P(UriTextTest, ParsesOrRefusesTheText) {
    const UriCase& c = GetParam();
    // If the lambda does not finish in 10 seconds, runBounded records a failure and ends the whole
    // process.
    Qelt::Testing::runBounded(
        [&c] {
            // For a refused text, Uri must throw the exact expected message, and NetworkUri must
            // throw std::invalid_argument with any message.
            if (!c.error.empty()) {
                try {
                    Uri uri(c.text);
                    // Only the first 80 characters are printed, so the 30000-letter text does not
                    // flood the output.
                    ADD_FAILURE() << "accepted " << c.text.substr(0, 80);
                } catch (const std::invalid_argument& error) {
                    EXPECT_EQ(error.what(), c.error);
                }
                EXPECT_THROW(NetworkUri network(c.text), std::invalid_argument);
                return;
            }
            const Uri uri(c.text);
            EXPECT_EQ(uri.toString(), c.text);
            EXPECT_EQ(uri.getUri(), c.text);
            EXPECT_EQ(uri.getProtocol(), c.protocol);
            EXPECT_EQ(uri.getAddress(), c.address);
            // In every valid case the host equals the address, including for inproc and ipc.
            EXPECT_EQ(uri.getHost(), c.address);
            EXPECT_EQ(uri.getPortString(), c.port);
            EXPECT_EQ(uri.getTransportProtocol(), c.type);
            // A URI without a port throws on getPort; otherwise getPort equals the port text read
            // as an integer.
            if (c.port.empty()) {
                EXPECT_THROW(uri.getPort(), std::invalid_argument);
            } else {
                EXPECT_EQ(uri.getPort(), std::stoi(c.port));
            }
            if (c.network) {
                const NetworkUri network(c.text);
                EXPECT_EQ(network.toString(), c.text);
                EXPECT_EQ(network.getAddress(), c.address);
            } else {
                try {
                    NetworkUri network(c.text);
                    ADD_FAILURE() << "accepted as a network URI: " << c.text.substr(0, 80);
                } catch (const std::invalid_argument& error) {
                    // A valid Uri that NetworkUri refuses gets the invalid-URI text, not the port
                    // text.
                    EXPECT_EQ(error.what(), invalidUriText(c.text));
                }
            }
        },
        std::chrono::seconds(10), "parsing the URI");
}

INSTANTIATE_TEST_SUITE_P(Texts, UriTextTest, ::testing::ValuesIn(uriCases()),
                         [](const ::testing::TestParamInfo<UriCase>& info) { return info.param.name; });

TEST(UriTest, BuildsTheTextFromAKind) {
    EXPECT_EQ(Uri(Type::INPROC, "0f8f-ab").toString(), "inproc://0f8f-ab");
    // A kind value with no entry in the name table is written as "unknown" and reads back as
    // UNKNOWN.
    const Uri unknown(static_cast<Type>(9), "x");
    EXPECT_EQ(unknown.toString(), "unknown://x");
    EXPECT_EQ(unknown.getTransportProtocol(), Type::UNKNOWN);
    const NetworkUri session(Type::TCP, "localhost", 13352);
    EXPECT_EQ(session.toString(), "tcp://localhost:13352");
    EXPECT_EQ(session.getPort(), 13352);
    // Building from parts applies the same network check as parsing, so a host name is refused
    // here too.
    EXPECT_THROW(NetworkUri(Type::TCP, "example.host", 80), std::invalid_argument);
    try {
        NetworkUri(Type::TCP, "localhost", 0);
        ADD_FAILURE() << "port 0 accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(error.what(), invalidPortText("0"));
    }
}

TEST(UriTest, CopiesAndComparesByText) {
    const Uri original("tcp://localhost:5");
    Uri copy = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.getPort(), 5);
    EXPECT_NE(copy, Uri("tcp://localhost:6"));
    const NetworkUri network("tcp://localhost:5");
    // A NetworkUri compares equal to a plain Uri with the same text.
    EXPECT_EQ(static_cast<const Uri&>(network), original);
}

TEST(UriTest, CStringIsAFreshTerminatedCopy) {
    const Uri uri("tcp://a:1");
    // toCString hands back memory that the caller must release with std::free, so the deleter is
    // std::free.
    std::unique_ptr<char, decltype(&std::free)> text(uri.toCString(), &std::free);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text.get()), "tcp://a:1");
    EXPECT_EQ(text.get()[9], '\0');
}

TEST(UriTest, ProtocolNameTable) {
    const auto& names = TransportProtocolHelper::getNames();
    // Exactly four kinds are named; a fifth would fail this check.
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.at(Type::UNKNOWN), "unknown");
    EXPECT_EQ(names.at(Type::INPROC), "inproc");
    EXPECT_EQ(names.at(Type::IPC), "ipc");
    EXPECT_EQ(names.at(Type::TCP), "tcp");
    // The protocol text "unknown" parses to the UNKNOWN kind.
    EXPECT_EQ(Uri("unknown://x").getTransportProtocol(), Type::UNKNOWN);
}

}  // namespace
