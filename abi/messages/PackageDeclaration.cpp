#include "abi/messages/PackageDeclaration.h"

#include <utility>

namespace Qelt::Senvara::Abi {

PackageDeclaration::PackageDeclaration(MessageType messageType, std::string messageVersion,
                                       std::uint64_t messageLength, const std::string& sender,
                                       const std::string& destination)
    : messageType(messageType),
      messageVersion(std::move(messageVersion)),
      messageLength(messageLength),
      sender(sender),
      destination(destination) {}

}  // namespace Qelt::Senvara::Abi
