#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

struct evp_md_ctx_st;

namespace Qelt::Utils::Platform {

// An incremental SHA-256 digest over OpenSSL's EVP interface.
class Sha256 {
public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();

    // False once any step has failed; a failed digest never yields a result.
    bool isGood() const { return good_; }
    bool update(const void* data, std::size_t size);
    // The digest as 64 lowercase hexadecimal digits; nothing when a step failed. Ends the digest.
    std::optional<std::string> finishHex();

private:
    struct ContextDeleter {
        void operator()(evp_md_ctx_st* context) const;
    };

    std::unique_ptr<evp_md_ctx_st, ContextDeleter> context_;
    bool good_ = false;
};

}  // namespace Qelt::Utils::Platform
