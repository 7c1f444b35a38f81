/*
 * Builds X.509 certificates and keys in memory with OpenSSL for tests and returns them as PEM
 * text. make is the single path. It generates a P-256 key, fills in serial, validity, subject and
 * extensions, and signs either with its own key or with the key read back from an issuer's PEM.
 * Each OpenSSL object it creates is held in a unique_ptr with the Free deleter, and require turns
 * a failed step into std::runtime_error. encrypted_key and make_test_pki are built on the same
 * helpers.
 */
#include "support/test_certificates.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tessera::testing {

namespace {

// One deleter type with an overload per OpenSSL type, so unique_ptr<T, Free> calls the matching
// free function.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
};

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// BIO_get_mem_data points data at the BIO's own buffer, which has no terminating zero, so n bounds
// the copy; the returned string holds its own copy before the BIO is freed.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::unique_ptr<EVP_PKEY, Free> read_key(const std::string& pem) {
    std::unique_ptr<BIO, Free> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<EVP_PKEY, Free> key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    require(key != nullptr, "read key");
    return key;
}

std::unique_ptr<X509, Free> read_certificate(const std::string& pem) {
    std::unique_ptr<BIO, Free> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    std::unique_ptr<X509, Free> certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    require(certificate != nullptr, "read certificate");
    return certificate;
}

// The context names issuer and subject, so that extensions such as the subject key identifier
// ("hash") can be derived from the certificates rather than given as values.
void add_extension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

Pem make(const CertificateSpec& spec, const Pem* issuer) {
    std::unique_ptr<EVP_PKEY, Free> key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key");
    std::unique_ptr<X509, Free> certificate(X509_new());
    // Version value 2 encodes X.509 v3, the version that carries extensions.
    X509_set_version(certificate.get(), 2);
    // A process-wide counter, so certificates made in one test run get distinct serials, starting
    // at 1001.
    static long serial = 1000;
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), ++serial);
    // Offsets are days turned into seconds. With the default of -1, the certificate is already
    // valid a day before now; a negative valid_to_days, such as -2, gives one that has already
    // expired.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), spec.valid_from_days * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), spec.valid_to_days * 86400L);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(spec.common_name.c_str()), -1, -1, 0);
    std::unique_ptr<EVP_PKEY, Free> issuer_key;
    std::unique_ptr<X509, Free> issuer_certificate;
    if (issuer != nullptr) {
        issuer_key = read_key(issuer->key);
        issuer_certificate = read_certificate(issuer->certificate);
        // With an issuer, the issuer name copies the issuer's subject; without one, the
        // certificate names itself, which makes it self-signed.
        X509_set_issuer_name(certificate.get(), X509_get_subject_name(issuer_certificate.get()));
    } else {
        X509_set_issuer_name(certificate.get(), name);
    }
    X509* signer = issuer_certificate ? issuer_certificate.get() : certificate.get();
    add_extension(certificate.get(), signer, NID_basic_constraints, spec.authority ? "critical,CA:TRUE" : "CA:FALSE");
    add_extension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    if (spec.authority) add_extension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    std::string names;
    for (const std::string& ip : spec.ip_addresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
    for (const std::string& dns : spec.dns_names) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
    if (!names.empty()) add_extension(certificate.get(), signer, NID_subject_alt_name, names);
    // The issuer's key signs when there is one; otherwise the certificate's own key does.
    require(X509_sign(certificate.get(), issuer_key ? issuer_key.get() : key.get(), EVP_sha256()) > 0, "sign");

    Pem pem;
    std::unique_ptr<BIO, Free> out(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(out.get(), certificate.get());
    pem.certificate = bio_text(out.get());
    out.reset(BIO_new(BIO_s_mem()));
    // No cipher and no password, so the key is written in clear.
    PEM_write_bio_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    pem.key = bio_text(out.get());
    return pem;
}

}  // namespace

Pem make_self_signed(const CertificateSpec& spec) { return make(spec, nullptr); }

Pem make_issued(const CertificateSpec& spec, const Pem& issuer) { return make(spec, &issuer); }

std::string encrypted_key(const Pem& pem, const std::string& password) {
    std::unique_ptr<EVP_PKEY, Free> key = read_key(pem.key);
    std::unique_ptr<BIO, Free> out(BIO_new(BIO_s_mem()));
    // The password goes in as a buffer with its length, so no password callback is used.
    require(PEM_write_bio_PKCS8PrivateKey(out.get(), key.get(), EVP_aes_256_cbc(), password.data(),
                                          static_cast<int>(password.size()), nullptr, nullptr) == 1,
            "encrypt key");
    return bio_text(out.get());
}

TestPki make_test_pki(const std::string& authority_name) {
    TestPki pki;
    pki.authority = make_self_signed({authority_name, {}, {}, -1, 365, true});
    pki.server = make_issued({"127.0.0.1", {"127.0.0.1"}, {"localhost"}, -1, 365, false}, pki.authority);
    pki.client = make_issued({"plant-gw", {}, {}, -1, 365, false}, pki.authority);
    return pki;
}

}  // namespace tessera::testing
