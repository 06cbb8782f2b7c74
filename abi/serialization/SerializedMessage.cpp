#include "abi/serialization/SerializedMessage.h"

#include <stdexcept>
#include <utility>

#include "support/logging/Log.h"

namespace Qelt::Senvara::Abi {

namespace {

void requirePresent(const void* part, const char* error) {
    if (part == nullptr) {
        SENVARA_LOG_ERROR(abiLogModule, error);
        throw std::invalid_argument(error);
    }
}

}  // namespace

SerializedMessage::SerializedMessage(std::unique_ptr<const PackageDeclaration> declaration,
                                     std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message)
    : packageDeclaration(std::move(declaration)), rawMessage(std::move(message)) {
    requirePresent(packageDeclaration.get(), "Declaration cannot be null");
    requirePresent(rawMessage.get(), "Message cannot be null");
}

}  // namespace Qelt::Senvara::Abi
