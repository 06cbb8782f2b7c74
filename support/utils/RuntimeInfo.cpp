/*
 * Reports whether the process runs as root through the platform layer's effective-user check.
 */
#include "support/utils/RuntimeInfo.h"

#include "support/platform/Process.h"

namespace Qelt::Senvara::Utils {

bool RuntimeInfo::isLocalSystem() const {
    return Qelt::Utils::Platform::isEffectiveRoot();
}

}  // namespace Qelt::Senvara::Utils
