#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>

#include "broker/tls_material.h"
#include "common/project_error.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace tessera::broker {
namespace {

using testing::make_issued;
using testing::make_self_signed;
using testing::Pem;

std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

class TlsMaterial : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        authority = new Pem(make_self_signed({"Plant CA", {}, {}, -1, 365, true}));
        client = new Pem(make_issued({"plant-gw", {}, {}, -1, 365, false}, *authority));
        other = new Pem(make_self_signed({"Someone else", {}, {}, -1, 365, false}));
    }
    static void TearDownTestSuite() {
        delete authority;
        delete client;
        delete other;
    }
    static Pem* authority;
    static Pem* client;
    static Pem* other;
};
Pem* TlsMaterial::authority = nullptr;
Pem* TlsMaterial::client = nullptr;
Pem* TlsMaterial::other = nullptr;

TEST_F(TlsMaterial, CertificateTextsAreReadWithSubjectIssuerAndDates) {
    const std::time_t now = std::time(nullptr);
    const CertificateText chain = read_certificate_text(client->certificate + authority->certificate, now);
    ASSERT_TRUE(chain.ok()) << chain.error;
    ASSERT_EQ(chain.certificates.size(), 2u);
    EXPECT_EQ(chain.certificates[0].subject, "CN=plant-gw");
    EXPECT_EQ(chain.certificates[0].issuer, "CN=Plant CA");
    EXPECT_FALSE(chain.certificates[0].expired);
    EXPECT_FALSE(chain.certificates[0].not_yet_valid);
    EXPECT_LT(chain.certificates[0].not_before, chain.certificates[0].not_after);
    EXPECT_TRUE(chain.certificates[0].not_after.ends_with(" UTC")) << chain.certificates[0].not_after;

    // Pasted on Windows: CR LF line ends read the same.
    const CertificateText crlf = read_certificate_text(with_crlf(authority->certificate), now);
    ASSERT_TRUE(crlf.ok()) << crlf.error;
    EXPECT_EQ(crlf.certificates[0].subject, "CN=Plant CA");

    const Pem expired = make_issued({"old", {}, {}, -30, -1, false}, *authority);
    const Pem future = make_issued({"early", {}, {}, 10, 30, false}, *authority);
    EXPECT_TRUE(read_certificate_text(expired.certificate, now).certificates.at(0).expired);
    EXPECT_TRUE(read_certificate_text(future.certificate, now).certificates.at(0).not_yet_valid);
}

TEST_F(TlsMaterial, TextsThatHoldNoCertificateSayWhy) {
    struct Case {
        std::string text;
        std::string error_start;
    };
    const std::string body = authority->certificate;
    // One line of the base64 body missing: the structure inside no longer adds up.
    std::string damaged = body;
    const std::size_t line = damaged.find('\n', damaged.find('\n') + 1) + 1;
    damaged.erase(line, damaged.find('\n', line) + 1 - line);
    for (const Case& c : {
             Case{"", "is empty"},
             Case{" \r\n\t", "is empty"},
             Case{"MIIBszCCAVmgAwIBAgIC", "holds no PEM certificate"},
             Case{client->key, "holds no PEM certificate"},
             Case{"-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n",
                  "is not a readable PEM certificate"},
             Case{damaged, "is not a readable PEM certificate"},
             Case{body + "-----BEGIN CERTIFICATE-----\n!!\n-----END CERTIFICATE-----\n", "holds a damaged PEM certificate"},
         }) {
        const CertificateText text = read_certificate_text(c.text, std::time(nullptr));
        EXPECT_TRUE(text.error.starts_with(c.error_start)) << c.text << " -> " << text.error;
        EXPECT_TRUE(text.certificates.empty());
    }
}

TEST_F(TlsMaterial, KeysOpenWithTheirPasswordAndMatchTheirCertificate) {
    const std::string locked = testing::encrypted_key(*client, "s3cret&<");
    struct Case {
        const char* name;
        std::string key;
        std::string password;
        std::string certificate;
        std::string error;
        bool encrypted;
    };
    for (const Case& c : {
             Case{"plain key, its certificate", client->key, "", client->certificate, "", false},
             Case{"plain key, a password given anyway", client->key, "unused", client->certificate, "", false},
             Case{"CR LF line ends", with_crlf(client->key), "", with_crlf(client->certificate), "", false},
             Case{"encrypted, right password", locked, "s3cret&<", client->certificate, "", true},
             Case{"encrypted, wrong password", locked, "s3cret", client->certificate, "wrong key password", true},
             Case{"encrypted, no password", locked, "", client->certificate, "is encrypted and no key password is given", true},
             Case{"another key", other->key, "", client->certificate, "key does not match the certificate", false},
             Case{"no certificate to compare", client->key, "", "", "", false},
             Case{"empty", "", "", client->certificate, "is empty", false},
             Case{"a certificate pasted as key", client->certificate, "", client->certificate,
                  "holds no PEM private key (no \"-----BEGIN ... PRIVATE KEY-----\" line)", false},
         }) {
        const KeyCheck check = check_private_key(c.key, c.password, c.certificate);
        EXPECT_EQ(check.error, c.error) << c.name;
        EXPECT_EQ(check.encrypted, c.encrypted) << c.name;
    }
}

TEST_F(TlsMaterial, ProjectFindingsFollowTheTlsFlagsAndNameTheProblem) {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("TLS_Server_Auth_Certificate", "garbage");
    s.set_text("TLS_Client_Auth_Certificate", client->certificate);
    s.set_text("TLS_Client_Auth_Key", other->key);
    const std::time_t now = std::time(nullptr);
    EXPECT_TRUE(check_tls_material(s, now).empty()) << "TLS off: the device uses none of it";

    s.set_text("TLS_Enable", "01");  // a number flag
    EXPECT_TRUE(check_tls_material(s, now).empty()) << "neither authentication is on";

    s.set_flag(pargen::field("TLS_En_Server_Auth"), true);
    s.set_flag(pargen::field("TLS_En_Client_Auth"), true);
    std::vector<MaterialFinding> findings = check_tls_material(s, now);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].key, "TLS_Server_Auth_Certificate");
    EXPECT_EQ(findings[0].text, "TLS server certificate holds no PEM certificate (no \"-----BEGIN CERTIFICATE-----\" line)");
    EXPECT_EQ(findings[1].key, "TLS_Client_Auth_Key");
    EXPECT_EQ(findings[1].text, "TLS client key: key does not match the certificate");

    const Pem expired = make_issued({"old broker", {}, {}, -30, -2, false}, *authority);
    s.set_text("TLS_Server_Auth_Certificate", expired.certificate);
    s.set_text("TLS_Client_Auth_Key", testing::encrypted_key(*client, "pw"));
    s.set_text("TLS_Client_Auth_Key_Password", "wrong");
    findings = check_tls_material(s, now);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_TRUE(findings[0].text.starts_with("TLS server certificate \"CN=old broker\" expired on ")) << findings[0].text;
    EXPECT_EQ(findings[1].text, "TLS client key: wrong key password");

    std::ostringstream out;
    EXPECT_EQ(write_tls_material_warnings(s, out), 2u);
    EXPECT_TRUE(out.str().starts_with("warning: TLS server certificate \"CN=old broker\" expired on ")) << out.str();
    EXPECT_TRUE(out.str().ends_with("\nwarning: TLS client key: wrong key password\n")) << out.str();

    s.set_text("TLS_Server_Auth_Certificate", authority->certificate);
    s.set_text("TLS_Client_Auth_Key_Password", "pw");
    EXPECT_TRUE(check_tls_material(s, now).empty());
}

// A chain of a few certificates is a few KB; a text far longer is refused before it is
// parsed, so a pasted file of megabytes cannot keep the test busy past its time limit.
TEST_F(TlsMaterial, TextsOverTheLimitAreRefusedUnparsed) {
    std::string chain;
    while (chain.size() + authority->certificate.size() <= kMaxTlsTextBytes) chain += authority->certificate;
    EXPECT_TRUE(read_certificate_text(chain, std::time(nullptr)).ok()) << chain.size() << " bytes: within the limit";
    const std::string longer = chain + authority->certificate;
    EXPECT_EQ(read_certificate_text(longer, std::time(nullptr)).error,
              "is longer than 65536 bytes (" + std::to_string(longer.size()) +
                  " bytes), far more than a certificate chain or key holds");
    const std::string long_key = client->key + std::string(kMaxTlsTextBytes, '\n');
    EXPECT_EQ(check_private_key(long_key, "", client->certificate).error,
              "is longer than 65536 bytes (" + std::to_string(long_key.size()) +
                  " bytes), far more than a certificate chain or key holds");

    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("TLS_Enable", "1");
    s.set_text("TLS_En_Server_Auth", "1");
    s.set_text("TLS_Server_Auth_Certificate", longer);
    const std::vector<MaterialFinding> findings = check_tls_material(s, std::time(nullptr));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_TRUE(findings[0].text.starts_with("TLS server certificate is longer than 65536 bytes")) << findings[0].text;
}


// A certificate or key loaded from a file keeps every byte (CR LF, a trailing blank line); a
// file that is too long or not text is refused with its name.
TEST_F(TlsMaterial, PemFilesAreReadExactlyOrRefusedByName) {
    testing::TempDir dir;
    const std::string exact = with_crlf(client->certificate) + "\r\n";
    testing::write_bytes(dir / "client.pem", exact);
    EXPECT_EQ(read_pem_file(dir / "client.pem"), exact);

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case refused[] = {
        {"huge.pem", std::string(kMaxTlsTextBytes + 1, 'A')},
        {"binary.der", std::string("\x30\x82\x01\xff\xfe", 5)},
    };
    for (const Case& c : refused) {
        testing::write_bytes(dir / c.name, c.bytes);
        try {
            read_pem_file(dir / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const ProjectError& e) {
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(read_pem_file(dir / "missing.pem"), ProjectError);
}

}  // namespace
}  // namespace tessera::broker
