/*
 * Wraps an OpenSSL EVP context for SHA-256: the constructor starts the digest, update feeds it,
 * and finishHex ends it. good_ turns false at the first failing step and stays false.
 */
#include "support/platform/Sha256.h"

#include <openssl/evp.h>

namespace Qelt::Utils::Platform {

void Sha256::ContextDeleter::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    good_ = context_ != nullptr && EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() = default;

bool Sha256::update(const void* data, std::size_t size) {
    good_ = good_ && EVP_DigestUpdate(context_.get(), data, size) == 1;
    return good_;
}

std::optional<std::string> Sha256::finishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    good_ = good_ && EVP_DigestFinal_ex(context_.get(), digest, &length) == 1;
    if (!good_) {
        return std::nullopt;
    }
    // Cleared after a successful finish so that a second finishHex yields nothing.
    good_ = false;
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, so the byte 0xA7 becomes "a7".
        text += digits[digest[i] >> 4];
        text += digits[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace Qelt::Utils::Platform
