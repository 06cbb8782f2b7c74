/*
 * Answers code-signing queries by reading one field of a signer certificate. The port forms first
 * resolve the port to its owner's executable path through ClientUtil. verifySignature returns
 * false, and getSignerCertificate returns no certificate even past that check, so every query
 * gives empty text.
 */
#include "support/utils/CryptUtil.h"

#include "support/utils/ClientUtil.h"

namespace Qelt::Utils {
namespace {

// Reads the field through a member pointer. With no certificate, the result is a
// default-constructed, empty value.
template <typename Result>
Result fieldOf(const std::unique_ptr<const SignerCertificate>& certificate,
               Result SignerCertificate::*field) {
    return certificate ? (*certificate).*field : Result();
}

}  // namespace

bool CryptUtil::verifySignature(const std::wstring&) const {
    return false;
}

std::unique_ptr<const SignerCertificate> CryptUtil::getSignerCertificate(const std::wstring& path) const {
    if (path.empty() || !verifySignature(path)) {
        return nullptr;
    }
    // Even a file that a substituted check accepts has no embedded signature to read a signer from.
    return nullptr;
}

// A fresh ClientUtil is made on each call. The member pointer's type picks the path overload out
// of each overloaded name, so getCertificate(port) calls getCertificate(path).
template <typename Result>
Result CryptUtil::askAboutPortOwner(std::uint16_t port,
                                    Result (CryptUtil::*query)(const std::wstring&) const) const {
    return (this->*query)(ClientUtil().getProcessPathByPort(port));
}

std::string CryptUtil::getCertificate(const std::wstring& path) const {
    return fieldOf(getSignerCertificate(path), &SignerCertificate::encodedText);
}

std::string CryptUtil::getCertificate(std::uint16_t port) const {
    return askAboutPortOwner<std::string>(port, &CryptUtil::getCertificate);
}

std::wstring CryptUtil::getIssuerName(const std::wstring& path) const {
    return fieldOf(getSignerCertificate(path), &SignerCertificate::issuerName);
}

std::wstring CryptUtil::getIssuerName(std::uint16_t port) const {
    return askAboutPortOwner<std::wstring>(port, &CryptUtil::getIssuerName);
}

std::wstring CryptUtil::getSubjectName(const std::wstring& path) const {
    return fieldOf(getSignerCertificate(path), &SignerCertificate::subjectName);
}

std::wstring CryptUtil::getSubjectName(std::uint16_t port) const {
    return askAboutPortOwner<std::wstring>(port, &CryptUtil::getSubjectName);
}

std::string CryptUtil::getThumbprint(const std::wstring& path) const {
    return fieldOf(getSignerCertificate(path), &SignerCertificate::thumbprint);
}

std::string CryptUtil::getThumbprint(std::uint16_t port) const {
    return askAboutPortOwner<std::string>(port, &CryptUtil::getThumbprint);
}

}  // namespace Qelt::Utils
