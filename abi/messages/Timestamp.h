#pragma once

#include <cstdint>
#include <ostream>

namespace Qelt::Senvara::Abi {

// One instant on three clocks, each in microseconds.
class Timestamp {
public:
    Timestamp() = default;
    Timestamp(const Timestamp&) = default;
    Timestamp& operator=(const Timestamp&) = default;
    virtual ~Timestamp() = default;

    bool operator==(const Timestamp& other) const;

    std::int64_t systemTimeMicroSeconds = 0;    // the host system clock
    std::int64_t hardwareTimeMicroSeconds = 0;  // the sensor hardware's clock
    std::int64_t senvaraTimeMicroSeconds = 0;   // the runtime service's clock
};

std::ostream& operator<<(std::ostream& out, const Timestamp& timestamp);

}  // namespace Qelt::Senvara::Abi
