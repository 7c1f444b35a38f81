/*
 * Parses PEM certificate and private-key text with OpenSSL, turns each failure into a short
 * phrase, and builds from these the warnings about a project's TLS material. Both loaders check
 * size and markers before parsing a memory BIO, and each clears the OpenSSL error queue first so
 * that the reason it takes afterwards belongs to this parse. Loaded certificates become readable
 * names and dates judged at a given time. check_tls_material runs these checks for the fields the
 * settings enable, and write_tls_material_warnings prints each finding.
 */
#include "broker/tls_material.h"

#include <cstring>
#include <ctime>
#include <ostream>

#include <openssl/asn1.h>
#include <openssl/pem.h>

#include "broker/tls_handshake.h"
#include "broker/tls_objects.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "common/text.h"
#include "pargen/pargen_file.h"

namespace tessera::broker {

namespace {

constexpr int kMsgNotPemText = 1414;

// Text that trims to nothing counts as empty, so a field holding only spaces or line breaks is
// reported as "is empty".
bool blank(std::string_view text) { return trim(text).empty(); }

// For example, a 70000-byte text gives "is longer than 65536 bytes (70000 bytes), ...".
// subject_and_error joins it with a space because it starts with "is ".
std::string too_long(std::string_view text) {
    return "is longer than " + std::to_string(kMaxTlsTextBytes) + " bytes (" + std::to_string(text.size()) +
           " bytes), far more than a certificate chain or key holds";
}

// Prints the name in RFC 2253 form into a memory BIO and copies exactly the reported byte count,
// because that buffer is not NUL-terminated. An empty string means the name could not be printed.
std::string name_text(const X509_NAME* name) {
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out || X509_NAME_print_ex(out.get(), name, 0, XN_FLAG_RFC2253) < 0) return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string time_text(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return "an unreadable date";
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return buffer;
}

struct PasswordRequest {
    std::string_view password;
    bool asked = false;
};

// OpenSSL password callback: it returns the number of bytes copied, or -1 to refuse, which makes
// decryption fail. An empty password, or one longer than the buffer, is refused, but asked is
// still set.
int give_password(char* buffer, int size, int, void* user) {
    auto* request = static_cast<PasswordRequest*>(user);
    request->asked = true;
    if (request->password.empty() || request->password.size() > static_cast<std::size_t>(size)) return -1;
    std::memcpy(buffer, request->password.data(), request->password.size());
    return static_cast<int>(request->password.size());
}

}  // namespace

LoadedCertificates load_certificates(std::string_view pem) {
    LoadedCertificates result;
    if (pem.size() > kMaxTlsTextBytes) {
        result.error = too_long(pem);
        return result;
    }
    if (blank(pem)) {
        result.error = "is empty";
        return result;
    }
    if (pem.find("-----BEGIN CERTIFICATE-----") == std::string_view::npos &&
        pem.find("-----BEGIN TRUSTED CERTIFICATE-----") == std::string_view::npos) {
        result.error = "holds no PEM certificate (no \"-----BEGIN CERTIFICATE-----\" line)";
        return result;
    }
    clear_openssl_errors();
    BioPtr in = memory_bio(pem);
    while (X509* certificate = PEM_read_bio_X509_AUX(in.get(), nullptr, nullptr, nullptr)) {
        result.certificates.emplace_back(certificate);
    }
    // The loop ends at the end of the text (no start line found) or at a damaged block.
    const std::string reason = take_openssl_error();
    if (result.certificates.empty()) {
        result.error = "is not a readable PEM certificate" + (reason.empty() ? std::string() : ": " + reason);
    } else if (!reason.empty() && reason != "no start line") {
        result.certificates.clear();
        result.error = "holds a damaged PEM certificate: " + reason;
    }
    return result;
}

LoadedKey load_private_key(std::string_view pem, std::string_view password) {
    LoadedKey result;
    if (pem.size() > kMaxTlsTextBytes) {
        result.error = too_long(pem);
        return result;
    }
    if (blank(pem)) {
        result.error = "is empty";
        return result;
    }
    // Both markers only have to appear somewhere in the text, so the "PRIVATE KEY", "RSA PRIVATE
    // KEY" and "ENCRYPTED PRIVATE KEY" headers all pass.
    if (pem.find("-----BEGIN") == std::string_view::npos || pem.find("PRIVATE KEY-----") == std::string_view::npos) {
        result.error = "holds no PEM private key (no \"-----BEGIN ... PRIVATE KEY-----\" line)";
        return result;
    }
    clear_openssl_errors();
    BioPtr in = memory_bio(pem);
    PasswordRequest request{password};
    result.key.reset(PEM_read_bio_PrivateKey(in.get(), nullptr, give_password, &request));
    const std::string reason = take_openssl_error();
    // OpenSSL calls the password callback only for an encrypted key, so asked also serves as the
    // encrypted flag when opening succeeds.
    result.encrypted = request.asked;
    if (result.key) return result;
    // Once the callback was asked, any failure is reported as a password problem, and an empty
    // password gets its own wording.
    if (request.asked) {
        result.error = password.empty() ? "is encrypted and no key password is given" : "wrong key password";
    } else {
        result.error = "is not a readable PEM private key" + (reason.empty() ? std::string() : ": " + reason);
    }
    return result;
}

CertificateInfo describe_certificate(X509* certificate, std::time_t now) {
    CertificateInfo info;
    info.subject = name_text(X509_get_subject_name(certificate));
    info.issuer = name_text(X509_get_issuer_name(certificate));
    info.not_before = time_text(X509_get0_notBefore(certificate));
    info.not_after = time_text(X509_get0_notAfter(certificate));
    // X509_cmp_time: -1 when the certificate's time lies before `now`, 1 after, 0 unreadable.
    info.not_yet_valid = X509_cmp_time(X509_get0_notBefore(certificate), &now) > 0;
    // An unreadable date compares as 0, so it sets neither expired nor not_yet_valid.
    info.expired = X509_cmp_time(X509_get0_notAfter(certificate), &now) < 0;
    return info;
}

CertificateText read_certificate_text(std::string_view pem, std::time_t now) {
    LoadedCertificates loaded = load_certificates(pem);
    CertificateText text;
    text.error = loaded.error;
    for (const X509Ptr& certificate : loaded.certificates) text.certificates.push_back(describe_certificate(certificate.get(), now));
    return text;
}

KeyCheck check_private_key(std::string_view key_pem, std::string_view password, std::string_view certificate_pem) {
    LoadedKey key = load_private_key(key_pem, password);
    // A key that does not open returns here with its load error. Problems in the certificate text
    // are not reported by this check, and when that text holds no certificate, no match is tested.
    KeyCheck check{key.encrypted, key.error};
    if (!key.key) return check;
    LoadedCertificates certificates = load_certificates(certificate_pem);
    if (!certificates.certificates.empty() &&
        X509_check_private_key(certificates.certificates.front().get(), key.key.get()) != 1) {
        check.error = "key does not match the certificate";
    }
    clear_openssl_errors();
    return check;
}

// Phrases starting with "is " or "holds " read as a clause after the subject; all others follow a
// colon. For example, "TLS server certificate holds no PEM certificate ..." but "TLS client key:
// key does not match the certificate".
std::string subject_and_error(const std::string& what, const std::string& error) {
    const bool clause = error.starts_with("is ") || error.starts_with("holds ");
    return what + (clause ? " " : ": ") + error;
}

namespace {

// Text that does not parse gives a single finding and no date checks. Otherwise each certificate
// of the chain can add an expired finding and a not-yet-valid finding, each named by its subject.
void add_certificate_findings(std::vector<MaterialFinding>& findings, std::string_view key, const std::string& what,
                              std::string_view pem, std::time_t now) {
    const CertificateText text = read_certificate_text(pem, now);
    if (!text.ok()) {
        findings.push_back({key, subject_and_error(what, text.error)});
        return;
    }
    for (const CertificateInfo& info : text.certificates) {
        const std::string named = what + " \"" + info.subject + "\"";
        if (info.expired) findings.push_back({key, named + " expired on " + info.not_after});
        if (info.not_yet_valid) findings.push_back({key, named + " is not valid before " + info.not_before});
    }
}

}  // namespace

std::vector<MaterialFinding> check_tls_material(const TParGenSettings& settings, std::time_t now) {
    std::vector<MaterialFinding> findings;
    using pargen::field;
    // With TLS off nothing is checked, whatever the certificate fields hold.
    if (!settings.flag(field("TLS_Enable"))) return findings;
    // The material as the connection test and the device use it; a finding names its key.
    const TlsMaterial material = tls_material_of(settings);
    if (material.server_auth) {
        add_certificate_findings(findings, field("TLS_Server_Auth_Certificate").spec().key,
                                 "TLS server certificate", material.server_certificate, now);
    }
    if (material.client_auth) {
        add_certificate_findings(findings, field("TLS_Client_Auth_Certificate").spec().key,
                                 "TLS client certificate", material.client_certificate, now);
        // The key is compared with the first certificate of the client certificate text, and its
        // finding is filed under the key field rather than the certificate field.
        const KeyCheck key =
            check_private_key(material.client_key, material.key_password, material.client_certificate);
        if (!key.ok()) {
            findings.push_back(
                {field("TLS_Client_Auth_Key").spec().key, subject_and_error("TLS client key", key.error)});
        }
    }
    return findings;
}

std::size_t write_tls_material_warnings(const TParGenSettings& settings, std::ostream& out) {
    const std::vector<MaterialFinding> findings = check_tls_material(settings, std::time(nullptr));
    for (const MaterialFinding& finding : findings) out << "warning: " << finding.text << "\n";
    return findings.size();
}

std::size_t write_tls_material_warnings(const std::filesystem::path& project_folder, std::ostream& out) {
    return write_tls_material_warnings(load_pargen_file(project_files(project_folder).pargen), out);
}

std::string read_pem_file(const std::filesystem::path& path) {
    // read_file_bytes gets kMaxTlsTextBytes as its limit. The UTF-8 check then turns content that
    // is not text into a ProjectError naming the path.
    std::string text = read_file_bytes(path, kMaxTlsTextBytes);
    if (!is_valid_utf8(text)) throw ProjectError(MessageText(kMsgNotPemText, {path_to_utf8(path)}));
    return text;
}

}  // namespace tessera::broker
