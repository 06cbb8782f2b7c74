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
    : packageDeclaration_(std::move(declaration)), rawMessage_(std::move(message)) {
    requirePresent(packageDeclaration_.get(), "Declaration cannot be null");
    requirePresent(rawMessage_.get(), "Message cannot be null");
}

}  // namespace Qelt::Senvara::Abi
