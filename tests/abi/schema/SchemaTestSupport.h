// Helpers shared by the wire schema tests: hex texts, encoding and decoding the way
// the serialization code does it, and the golden-byte case table.
#pragma once

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

namespace Qelt::Senvara::Abi::SchemaTest {

using Message = google::protobuf::Message;
using MessageFactory = std::function<std::unique_ptr<Message>()>;

// "08 18 '1.0'" -> the bytes 08 18 31 2E 30: hex pairs, with quoted runs of plain text.
std::string fromHex(const std::string& text);
// The bytes as upper-case hex pairs separated by blanks, the form test failures print.
std::string toHex(const std::string& bytes);
// Normalises a hex text (quotes expanded) so that it compares with toHex.
inline std::string hex(const std::string& text) {
    return toHex(fromHex(text));
}

// Encodes into a buffer of exactly ByteSizeLong bytes; a failed encoding fails the test.
std::string encode(const Message& message);
// A new message of the prototype's class decoded from the bytes, or null when they do not decode.
std::unique_ptr<Message> decode(const Message& prototype, const std::string& bytes);
// As decode, typed: the message of class Proto decoded from a hex text, or null.
template <typename Proto>
std::unique_ptr<Proto> decodeAs(const std::string& hexText) {
    std::unique_ptr<Message> message = decode(Proto::default_instance(), fromHex(hexText));
    return std::unique_ptr<Proto>(static_cast<Proto*>(message.release()));
}
// Field-by-field equality (unknown fields included, NaN equal to NaN) with a readable report.
::testing::AssertionResult sameFields(const Message& expected, const Message& actual);

template <typename Proto>
MessageFactory factory(std::function<void(Proto&)> fill = {}) {
    return [fill = std::move(fill)]() -> std::unique_ptr<Message> {
        auto message = std::make_unique<Proto>();
        if (fill) {
            fill(*message);
        }
        return message;
    };
}

// One row of a golden-byte table: the message built field by field must encode to
// `canonical`; `wire` must decode to that message and re-encode to `canonical`.
struct GoldenCase {
    std::string name;
    MessageFactory build;
    std::string wire;
    std::string canonical;
};

inline void PrintTo(const GoldenCase& c, std::ostream* os) {
    *os << c.name;
}

// The message encodes to `bytes`, and `bytes` decode to it.
template <typename Proto>
GoldenCase golden(std::string name, std::function<void(Proto&)> fill, const std::string& bytes) {
    return {std::move(name), factory<Proto>(std::move(fill)), bytes, bytes};
}

// Another accepted form: `wire` decodes to the message, which re-encodes to `canonical`.
template <typename Proto>
GoldenCase alsoDecodes(std::string name, std::function<void(Proto&)> fill, const std::string& wire,
                       const std::string& canonical) {
    return {std::move(name), factory<Proto>(std::move(fill)), wire, canonical};
}

class GoldenBytesTest : public ::testing::TestWithParam<GoldenCase> {};

// Test names for any case type with a `name` member.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

}  // namespace Qelt::Senvara::Abi::SchemaTest
