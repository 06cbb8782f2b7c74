/*
 * Builds the framed-message holder. A null header pointer or a null frame is rejected with a
 * logged error and std::invalid_argument, and the by-value form checks only the frame.
 */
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

constexpr const char* declarationError = "Declaration cannot be null";
constexpr const char* messageError = "Message cannot be null";

// Called from the member initialiser, so the null check runs before the record is dereferenced and
// copied into the member.
const PackageDeclaration& requireDeclaration(const std::unique_ptr<const PackageDeclaration>& declaration) {
    requirePresent(declaration.get(), declarationError);
    return *declaration;
}

}  // namespace

SerializedMessage::SerializedMessage(std::unique_ptr<const PackageDeclaration> declaration,
                                     std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message)
    : packageDeclaration_(requireDeclaration(declaration)), rawMessage_(std::move(message)) {
    // The check runs after the move. If it throws, the already-built members are destroyed along
    // with the partly constructed object.
    requirePresent(rawMessage_.get(), messageError);
}

SerializedMessage::SerializedMessage(PackageDeclaration declaration,
                                     std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message)
    : packageDeclaration_(std::move(declaration)), rawMessage_(std::move(message)) {
    requirePresent(rawMessage_.get(), messageError);
}

}  // namespace Qelt::Senvara::Abi
