#pragma once

// Certificates and keys made at test time with OpenSSL, as PEM text.

#include <string>
#include <vector>

namespace tessera::testing {

struct Pem {
    std::string certificate;
    std::string key;  // unencrypted PKCS#8
};

struct CertificateSpec {
    std::string common_name;
    std::vector<std::string> ip_addresses;  // subject alternative names
    std::vector<std::string> dns_names;
    long valid_from_days = -1;  // relative to now
    long valid_to_days = 365;
    bool authority = false;
};

// A self-signed certificate (a certificate authority when spec.authority).
Pem make_self_signed(const CertificateSpec& spec);
// A certificate signed by `issuer`.
Pem make_issued(const CertificateSpec& spec, const Pem& issuer);
// The key of `pem` encrypted with AES-256 under the password.
std::string encrypted_key(const Pem& pem, const std::string& password);
// A certificate authority, a server certificate for 127.0.0.1 it signed, and a client one.
struct TestPki {
    Pem authority;
    Pem server;
    Pem client;
};
TestPki make_test_pki(const std::string& authority_name = "Tessera Test CA");

}  // namespace tessera::testing
