/*
 * Builds a frame header from its five main fields and leaves the sensor info at its default until
 * setSensorInfo is called.
 */
#include "abi/messages/PackageDeclaration.h"

#include <utility>

namespace Qelt::Senvara::Abi {

// The version arrives by value and is moved in, while sender and destination are copied from the
// caller's strings.
PackageDeclaration::PackageDeclaration(MessageType messageType, std::string messageVersion,
                                       std::uint64_t messageLength, const std::string& sender,
                                       const std::string& destination)
    : messageType_(messageType),
      messageVersion_(std::move(messageVersion)),
      messageLength_(messageLength),
      sender_(sender),
      destination_(destination) {}

}  // namespace Qelt::Senvara::Abi
