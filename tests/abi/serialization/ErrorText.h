#pragma once

#include <string>

namespace Qelt::Testing {

// The text of the Exception that call throws, or "no exception" when it returns; an exception of
// another kind leaves the test and fails it.
template <typename Exception, typename Call>
std::string errorTextOf(Call&& call) {
    try {
        call();
    } catch (const Exception& error) {
        return error.what();
    }
    return "no exception";
}

}  // namespace Qelt::Testing
