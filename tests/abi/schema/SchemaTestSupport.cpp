/*
 * Converts between hex texts and bytes, encodes and decodes protobuf messages through array-backed
 * zero-copy streams, and compares messages field by field for the schema tests. fromHex and toHex
 * are inverses on the pair form, so a hex text with any spacing or quoted runs can be normalised
 * and compared with what toHex prints. encode records a test failure rather than throwing, while
 * decode reports a refused body as null so callers can assert on refusal. sameFields turns a
 * MessageDifferencer report into a gtest AssertionResult.
 */
#include "tests/abi/schema/SchemaTestSupport.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/field_comparator.h>
#include <google/protobuf/util/message_differencer.h>

#include <cctype>
#include <stdexcept>

namespace Qelt::Senvara::Abi::SchemaTest {

// Scans left to right: blanks are skipped, a quote opens a run copied verbatim up to the next
// quote, and otherwise exactly two hex digits of either case make one byte, so "08 '1.0'" gives 08
// 31 2E 30. A lone trailing digit, any other character or an unclosed quote throws
// invalid_argument quoting the whole text. A quoted run cannot itself hold a quote.
std::string fromHex(const std::string& text) {
    std::string bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The cast matters because passing a negative char to isspace or isxdigit is undefined.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            if (end == std::string::npos) {
                throw std::invalid_argument("unterminated text in hex: " + text);
            }
            // The quotes themselves are not copied, and '' adds nothing.
            bytes += text.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(c)) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Two hex digits in base 16 give 0 to 255, which the char cast keeps as one byte; "FF"
            // gives 255.
            bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
            i += 2;
        } else {
            throw std::invalid_argument("bad hex text: " + text);
        }
    }
    return bytes;
}

// Upper case, one blank between pairs and none at either end; empty input gives an empty text. The
// bytes 08 15 print as "08 15".
std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty()) {
            text += ' ';
        }
        // High nibble first, so 0x2E prints '2' then 'E'.
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The buffer is sized once from ByteSizeLong and the stream may not grow it. A failed
// serialization is recorded with ADD_FAILURE and the bytes are still returned. The ByteCount check
// then fails the test if fewer bytes were written than the size promised.
std::string encode(const Message& message) {
    const std::size_t size = message.ByteSizeLong();
    std::string bytes(size, '\0');
    google::protobuf::io::ArrayOutputStream stream(bytes.data(), static_cast<int>(size), -1);
    if (!message.SerializeToZeroCopyStream(&stream)) {
        ADD_FAILURE() << "encoding of " << message.GetTypeName() << " failed";
    }
    EXPECT_EQ(static_cast<std::int64_t>(size), stream.ByteCount()) << "encoding did not fill its buffer";
    return bytes;
}

// New gives an empty message of the prototype's own concrete class; a parse failure drops it and
// returns null. Empty bytes parse into a message with every field at its default.
std::unique_ptr<Message> decode(const Message& prototype, const std::string& bytes) {
    std::unique_ptr<Message> message(prototype.New());
    google::protobuf::io::ArrayInputStream stream(bytes.data(), static_cast<int>(bytes.size()), -1);
    if (!message->ParseFromZeroCopyStream(&stream)) {
        return nullptr;
    }
    return message;
}

::testing::AssertionResult sameFields(const Message& expected, const Message& actual) {
    google::protobuf::util::DefaultFieldComparator comparator;
    // Without this, a NaN float or double field would never equal itself, and a message holding
    // one would fail against its own round trip.
    comparator.set_treat_nan_as_equal(true);
    google::protobuf::util::MessageDifferencer differencer;
    differencer.set_field_comparator(&comparator);
    std::string report;
    // The report target has to be set before Compare, which writes the differences into it as it
    // goes.
    differencer.ReportDifferencesToString(&report);
    if (differencer.Compare(expected, actual)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << report;
}

}  // namespace Qelt::Senvara::Abi::SchemaTest
