#pragma once

#include <ctime>
#include <string>

#include "broker/deadline.h"
#include "pargen/pargen_settings.h"

namespace tessera::broker {

// The TLS material of a project as the device uses it.
struct TlsMaterial {
    bool server_auth = false;
    std::string server_certificate;  // trusted as the certificate authority of the broker
    bool client_auth = false;
    std::string client_certificate;
    std::string client_key;
    std::string key_password;
};
TlsMaterial tls_material_of(const TParGenSettings& settings);

// Checks the material before any connection: texts that do not parse, a key that does not
// open or does not match. Empty when all is usable; else the reason, e.g.
// "client key: wrong key password".
std::string material_error(const TlsMaterial& material);

struct HandshakeResult {
    bool ok = false;
    std::string detail;  // on success what was agreed and verified; on failure the reason
};

// A TLS handshake on a connected non-blocking socket, as the device would make it: with
// server authentication the broker's certificate chain must lead to the project's server
// certificate and name `host`; with client authentication the client certificate and key are
// offered. The connection is closed with a close_notify afterwards; the socket stays open.
HandshakeResult tls_handshake(int fd, const std::string& host, const TlsMaterial& material, const Deadline& deadline,
                              std::time_t now);

}  // namespace tessera::broker
