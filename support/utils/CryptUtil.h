#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Code-signing queries on executable files, by path or for the program that owns a local TCP port.
// Linux has no embedded code signatures, so these fail closed: no file counts as validly signed and
// every certificate query gives the empty text. A host that needs the verified branch (a test, for
// instance) implements ICryptUtil.
namespace Qelt::Utils {

class ICryptUtil {
public:
    virtual ~ICryptUtil() = default;
    virtual bool verifySignature(const std::wstring& path) const = 0;
    virtual std::string getCertificate(const std::wstring& path) const = 0;
    virtual std::string getCertificate(std::uint16_t port) const = 0;
    virtual std::wstring getIssuerName(const std::wstring& path) const = 0;
    virtual std::wstring getIssuerName(std::uint16_t port) const = 0;
    virtual std::wstring getSubjectName(const std::wstring& path) const = 0;
    virtual std::wstring getSubjectName(std::uint16_t port) const = 0;
    virtual std::string getThumbprint(const std::wstring& path) const = 0;
    virtual std::string getThumbprint(std::uint16_t port) const = 0;
};

// What the queries report of a signer's certificate.
struct SignerCertificate {
    std::string encodedText;  // Base64 between the certificate marker lines
    std::wstring issuerName;
    std::wstring subjectName;
    std::string thumbprint;  // SHA-1 of the encoded certificate, 40 lowercase hexadecimal digits
};

class CryptUtil : public ICryptUtil {
public:
    // Always false on Linux.
    bool verifySignature(const std::wstring& path) const override;
    std::string getCertificate(const std::wstring& path) const override;
    std::string getCertificate(std::uint16_t port) const override;
    std::wstring getIssuerName(const std::wstring& path) const override;
    std::wstring getIssuerName(std::uint16_t port) const override;
    std::wstring getSubjectName(const std::wstring& path) const override;
    std::wstring getSubjectName(std::uint16_t port) const override;
    std::string getThumbprint(const std::wstring& path) const override;
    std::string getThumbprint(std::uint16_t port) const override;

    // The certificate of a validly signed file; empty for an empty path or a file that does not
    // verify, and on Linux always empty, since no file carries a signature to take it from.
    std::unique_ptr<const SignerCertificate> getSignerCertificate(const std::wstring& path) const;

private:
    // Asks the path form of a query about the executable of the process that owns the port.
    template <typename Result>
    Result askAboutPortOwner(std::uint16_t port, Result (CryptUtil::*query)(const std::wstring&) const) const;
};

}  // namespace Qelt::Utils
