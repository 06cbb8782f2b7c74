/*
 * Tests CryptUtil's certificate queries by path and by port. For the test executable, a missing
 * file, an empty path, a listening port and an unused port, every query reports nothing.
 * RecordingCryptUtil overrides the path forms of verifySignature and getCertificate to record
 * their arguments and give fixed answers. With it, the tests show that the port form of
 * getCertificate resolves the listener's executable and asks the path form. They also show that an
 * accepted signature still yields no signer certificate, issuer or thumbprint.
 */
#include "support/utils/CryptUtil.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/platform/Process.h"
#include "support/utils/TextHelpers.h"
#include "tests/common/LoopbackSocket.h"

namespace Qelt::Utils {
namespace {

using Qelt::Senvara::Utils::toWideString;

void expectNothingKnownAbout(const ICryptUtil& util, const std::wstring& path) {
    EXPECT_FALSE(util.verifySignature(path));
    EXPECT_EQ("", util.getCertificate(path));
    EXPECT_EQ(L"", util.getIssuerName(path));
    EXPECT_EQ(L"", util.getSubjectName(path));
    EXPECT_EQ("", util.getThumbprint(path));
}

void expectNothingKnownAbout(const ICryptUtil& util, std::uint16_t port) {
    EXPECT_EQ("", util.getCertificate(port));
    EXPECT_EQ(L"", util.getIssuerName(port));
    EXPECT_EQ(L"", util.getSubjectName(port));
    EXPECT_EQ("", util.getThumbprint(port));
}

TEST(CryptUtilTest, NoFileVerifiesAndNoCertificateIsReported) {
    const CryptUtil util;
    expectNothingKnownAbout(util, toWideString(Platform::executablePath()));
    expectNothingKnownAbout(util, L"/no/such/file");
    expectNothingKnownAbout(util, L"");
    EXPECT_EQ(nullptr, util.getSignerCertificate(toWideString(Platform::executablePath())));
}

TEST(CryptUtilTest, PortFormsReportNothingForAListenerOrAnUnusedPort) {
    const CryptUtil util;
    std::uint16_t unused = 0;
    {
        const auto listener = Qelt::Testing::LoopbackSocket::listening();
        expectNothingKnownAbout(util, listener.port());
        // Taken inside the block; once the listener's scope ends, the check after it refers to a
        // port just released.
        unused = listener.port();
    }
    expectNothingKnownAbout(util, unused);
}

// Records which paths the port forms hand to the path forms.
class RecordingCryptUtil : public CryptUtil {
public:
    // Always accepts, so a null signer certificate cannot be blamed on a failed verification.
    bool verifySignature(const std::wstring& path) const override {
        verified.push_back(path);
        return true;
    }
    std::string getCertificate(const std::wstring& path) const override {
        asked.push_back(path);
        return "certificate";
    }
    using CryptUtil::getCertificate;

    // mutable so the const overrides can record their arguments.
    mutable std::vector<std::wstring> verified;
    mutable std::vector<std::wstring> asked;
};

TEST(CryptUtilTest, PortFormAsksThePathFormAboutTheListenersExecutable) {
    const RecordingCryptUtil util;
    const auto listener = Qelt::Testing::LoopbackSocket::listening();
    EXPECT_EQ("certificate", util.getCertificate(listener.port()));
    ASSERT_EQ(1u, util.asked.size());
    EXPECT_EQ(toWideString(Platform::executablePath()), util.asked[0]);
}

TEST(CryptUtilTest, AcceptedSignatureStillYieldsNoCertificate) {
    const RecordingCryptUtil util;
    const std::wstring path = toWideString(Platform::executablePath());
    EXPECT_EQ(nullptr, util.getSignerCertificate(path));
    EXPECT_EQ(std::vector<std::wstring>{path}, util.verified);
    EXPECT_EQ(L"", util.getIssuerName(path));
    EXPECT_EQ("", util.getThumbprint(path));
}

}  // namespace
}  // namespace Qelt::Utils
