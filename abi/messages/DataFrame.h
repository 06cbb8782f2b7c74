#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "abi/messages/DomainData.h"
#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

// A message holding samples of one sensor-data class, in the order they were taken. Each frame class
// derives from one instance and adds its type number and class version.
template <typename Sample>
class DataFrame : public DomainData {
    static_assert(std::is_base_of_v<DomainData, Sample>, "a frame holds sensor-data samples");

public:
    DataFrame() = default;
    DataFrame(const DataFrame&) = default;
    ~DataFrame() override = default;

    // The samples one by one; the frame's own common part is compared by ==.
    bool isEqual(const DomainData& other) const override {
        const DataFrame* that = asSameClass(*this, other);
        if (that == nullptr || data.size() != that->data.size()) {
            return false;
        }
        for (std::size_t index = 0; index < data.size(); ++index) {
            if (!data[index].isEqual(that->data[index])) {
                return false;
            }
        }
        return true;
    }

    // A version set on the frame reaches every sample it holds now.
    void setVersion(const MessageVersion& version) override {
        DomainData::setVersion(version);
        for (Sample& sample : data) {
            sample.setVersion(version);
        }
    }

    std::string toString() const {
        TextForm form;
        form << "DataFrame: " << sensorInfo << " " << timestamp << " " << eachFollowedBy(data, " ");
        return form.str();
    }

    std::vector<Sample> data;
};

template <typename Sample>
std::ostream& operator<<(std::ostream& out, const DataFrame<Sample>& frame) {
    return out << frame.toString();
}

}  // namespace Qelt::Senvara::Abi
