#pragma once

// The OpenSSL objects behind the material checks, for the handshake of the connection test.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "broker/openssl_util.h"
#include "broker/tls_handshake.h"
#include "broker/tls_material.h"

namespace tessera::broker {

struct LoadedCertificates {
    std::vector<X509Ptr> certificates;
    std::string error;  // as CertificateText::error
};
LoadedCertificates load_certificates(std::string_view pem);

struct LoadedKey {
    PkeyPtr key;
    bool encrypted = false;
    std::string error;  // as KeyCheck::error
};
LoadedKey load_private_key(std::string_view pem, std::string_view password);

CertificateInfo describe_certificate(X509* certificate, std::time_t now);

// A TLS client context made from the material in memory, as the device uses it: with server
// authentication the project's server certificate is the only trusted authority and the
// broker's certificate must name `host`; with client authentication the client certificate
// chain and the opened key are offered. Nothing is written to disk. error names what could
// not be set up (the material is checked with material_error first).
struct ClientContext {
    SslCtxPtr ctx;
    std::string error;
};
ClientContext make_client_context(const std::string& host, const TlsMaterial& material);

// A material problem as one phrase: "TLS client key is empty", but
// "TLS client key: wrong key password".
std::string subject_and_error(const std::string& what, const std::string& error);

}  // namespace tessera::broker
