/*
 * Checks which standard exception base each library error type derives from, and that a copied
 * ConfigurationError keeps its code and message. Each table row throws its type inside a nested
 * try. The inner try tries std::logic_error before std::runtime_error. An error of neither kind
 * falls through to the outer std::exception handler, which also checks the message.
 */
#include "support/errors/Errors.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

namespace Qelt::Senvara::Abi {
namespace {

// One row per error type. The two flags say which inner handler should catch it; both false means
// only the outer std::exception handler does.
struct ErrorCase {
    const char* name;
    std::function<void(const std::string&)> raise;
    bool isLogicError;
    bool isRuntimeError;
};

// Lets gtest print a case by its name rather than dumping the bytes of a struct that holds a
// std::function.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class ErrorClassTest : public ::testing::TestWithParam<ErrorCase> {};

template <typename Error>
std::function<void(const std::string&)> thrower() {
    // Serves every type built from one string. ConfigurationError also takes a code, so its row
    // uses its own lambda.
    return [](const std::string& text) { throw Error(text); };
}

TEST_P(ErrorClassTest, IsCaughtByTheRightStandardHandler) {
    const ErrorCase& c = GetParam();
    bool caughtAsLogic = false;
    bool caughtAsRuntime = false;
    try {
        try {
            c.raise("boom");
        } catch (const std::logic_error&) {
            caughtAsLogic = true;
        } catch (const std::runtime_error&) {
            caughtAsRuntime = true;
        }
    } catch (const std::exception& e) {
        EXPECT_STREQ("boom", e.what());
    }
    EXPECT_EQ(c.isLogicError, caughtAsLogic);
    EXPECT_EQ(c.isRuntimeError, caughtAsRuntime);
}

INSTANTIATE_TEST_SUITE_P(
    AllErrors, ErrorClassTest,
    ::testing::Values(ErrorCase{"SerializationError", thrower<SerializationError>(), true, false},
                      ErrorCase{"ProtocolError", thrower<ProtocolError>(), true, false},
                      ErrorCase{"TransportError", thrower<TransportError>(), true, false},
                      ErrorCase{"ConfigurationError",
                                [](const std::string& t) { throw ConfigurationError(t, 7); }, true, false},
                      ErrorCase{"HandshakeError", thrower<HandshakeError>(), false, false},
                      ErrorCase{"NotConnectedError", thrower<NotConnectedError>(), false, true}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ConfigurationErrorTest, CopyCarriesTheCode) {
    const ConfigurationError original("bad key", 11);
    const ConfigurationError copy(original);  // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_EQ(11, copy.code());
    EXPECT_STREQ("bad key", copy.what());
}

}  // namespace
}  // namespace Qelt::Senvara::Abi
