/*
 * Logs a configuration failure at ERROR under abiLogModule, then throws it as ConfigurationError
 * carrying the code.
 */
#include "support/config/ConfigurationErrors.h"

#include "support/errors/Errors.h"
#include "support/logging/Log.h"

namespace Qelt::Senvara::Utils {

void logAndRaise(const std::string& text, std::uint8_t code) {
    SENVARA_LOG_ERROR(abiLogModule, text);
    throw Abi::ConfigurationError(text, code);
}

}  // namespace Qelt::Senvara::Utils
