/*
 * Stores the source and mode, and reports whether a subclass has marked the store loaded.
 */
#include "support/config/BaseConfig.h"

namespace Qelt::Senvara::Utils {

BaseConfig::BaseConfig(const std::wstring& source, std::uint8_t mode) : source_(source), mode_(mode) {}

bool BaseConfig::isOpen() const {
    return loaded_;
}

}  // namespace Qelt::Senvara::Utils
