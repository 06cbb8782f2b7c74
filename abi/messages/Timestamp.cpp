#include "abi/messages/Timestamp.h"

#include <string>

namespace Qelt::Senvara::Abi {

bool Timestamp::operator==(const Timestamp& other) const {
    return systemTimeMicroSeconds == other.systemTimeMicroSeconds &&
           hardwareTimeMicroSeconds == other.hardwareTimeMicroSeconds &&
           senvaraTimeMicroSeconds == other.senvaraTimeMicroSeconds;
}

// The numbers go through std::to_string, so no flag of the caller's stream changes how they look.
std::ostream& operator<<(std::ostream& out, const Timestamp& timestamp) {
    return out << "Timestamp: (SystemTimeMicroSeconds=" << std::to_string(timestamp.systemTimeMicroSeconds)
               << ", HardwareTimeMicroSeconds=" << std::to_string(timestamp.hardwareTimeMicroSeconds)
               << ", SenvaraTimeMicroSeconds=" << std::to_string(timestamp.senvaraTimeMicroSeconds) << ")";
}

}  // namespace Qelt::Senvara::Abi
