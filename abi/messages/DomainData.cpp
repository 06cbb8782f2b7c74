/*
 * Compares and prints the part every sensor-data message shares: the message header, the sensor
 * and the time stamp.
 */
#include "abi/messages/DomainData.h"

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

bool DomainData::operator==(const DomainData& other) const {
    return GenericMessage::operator==(other) && sensorInfo == other.sensorInfo &&
           timestamp == other.timestamp;
}

std::string DomainData::toString() const {
    TextForm form;
    form << sensorInfo << " " << getVersion().toString() << " " << timestamp;
    return form.str();
}

}  // namespace Qelt::Senvara::Abi
