/*
 * Checks the project's TLS settings and performs one test TLS handshake with the broker over a
 * socket that is already connected, reporting the result in words. tls_handshake first validates
 * the material with material_error, then builds a client context with make_client_context and adds
 * callbacks that record into an Observed on its stack. It drives the non-blocking SSL_connect with
 * wait_socket and, for TLS 1.3, waits briefly for the broker's verdict on the client certificate.
 * handshake_failure turns failures into reasons a user can act on; success yields the protocol
 * version, the server certificate's subject and expiry, and how each side was authenticated.
 */
#include "broker/tls_handshake.h"

#include <arpa/inet.h>

#include <algorithm>

#include <openssl/err.h>
#include <openssl/x509v3.h>

#include "broker/network.h"
#include "broker/tls_objects.h"

namespace tessera::broker {

// Copies the six TLS fields from the project settings into a TlsMaterial, without checking them.
TlsMaterial tls_material_of(const TParGenSettings& settings) {
    using pargen::field;
    return {
        .server_auth = settings.flag(field("TLS_En_Server_Auth")),
        .server_certificate = settings.text(field("TLS_Server_Auth_Certificate")),
        .client_auth = settings.flag(field("TLS_En_Client_Auth")),
        .client_certificate = settings.text(field("TLS_Client_Auth_Certificate")),
        .client_key = settings.text(field("TLS_Client_Auth_Key")),
        .key_password = settings.text(field("TLS_Client_Auth_Key_Password")),
    };
}

// Loads only what the enabled switches need and stops at the first problem, naming the item. Empty
// means all enabled material loaded and the key check passed.
std::string material_error(const TlsMaterial& material) {
    if (material.server_auth) {
        const LoadedCertificates server = load_certificates(material.server_certificate);
        if (!server.error.empty()) return subject_and_error("server certificate", server.error);
    }
    if (material.client_auth) {
        const LoadedCertificates client = load_certificates(material.client_certificate);
        if (!client.error.empty()) return subject_and_error("client certificate", client.error);
        const KeyCheck key = check_private_key(material.client_key, material.key_password, material.client_certificate);
        if (!key.ok()) return subject_and_error("client key", key.error);
    }
    return {};
}

namespace {

// SNI may only carry a host name, and an IP address is matched against the certificate's IP
// entries rather than its names, so both uses need this test.
bool is_ip_literal(const std::string& host) {
    unsigned char buffer[16];
    return ::inet_pton(AF_INET, host.c_str(), buffer) == 1 || ::inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// What the handshake learns on the way.
struct Observed {
    bool certificate_asked = false;  // the broker asked for a client certificate
    bool ticket = false;             // the broker sent a session ticket after the handshake
};

// Reads the Observed attached with SSL_set_app_data; it is valid only while the handshake's local
// Observed is alive.
Observed& observed(SSL* ssl) { return *static_cast<Observed*>(SSL_get_app_data(ssl)); }

int note_certificate_request(SSL* ssl, void*) {
    observed(ssl).certificate_asked = true;
    // Returning 1 lets the handshake go on; the callback only records that the broker asked.
    return 1;
}

// Returning 0 tells OpenSSL the session was not taken over, so the library keeps ownership of it
// and frees it.
int note_ticket(SSL* ssl, SSL_SESSION*) {
    observed(ssl).ticket = true;
    return 0;  // not kept
}

}  // namespace

// Requires at least TLS 1.2. The results of loading the certificates and key are used as they
// come; tls_handshake runs material_error before calling this.
ClientContext make_client_context(const std::string& host, const TlsMaterial& material) {
    ClientContext c;
    c.ctx.reset(SSL_CTX_new(TLS_client_method()));
    if (!c.ctx) {
        c.error = "cannot set up TLS: " + take_openssl_error();
        return c;
    }
    SSL_CTX_set_min_proto_version(c.ctx.get(), TLS1_2_VERSION);
    if (material.server_auth) {
        LoadedCertificates authority = load_certificates(material.server_certificate);
        X509_STORE* store = SSL_CTX_get_cert_store(c.ctx.get());
        // Every certificate in the project's server certificate text becomes a trust anchor, and
        // the broker's certificate must match host, as a name or as an IP address.
        for (const X509Ptr& certificate : authority.certificates) X509_STORE_add_cert(store, certificate.get());
        SSL_CTX_set_verify(c.ctx.get(), SSL_VERIFY_PEER, nullptr);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(c.ctx.get());
        if (is_ip_literal(host)) {
            X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        } else {
            X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size());
        }
    } else {
        SSL_CTX_set_verify(c.ctx.get(), SSL_VERIFY_NONE, nullptr);
    }
    if (material.client_auth) {
        LoadedCertificates chain = load_certificates(material.client_certificate);
        LoadedKey key = load_private_key(material.client_key, material.key_password);
        // The first certificate is the client's own; the others are sent as its chain.
        if (chain.certificates.empty() || !key.key ||
            SSL_CTX_use_certificate(c.ctx.get(), chain.certificates.front().get()) != 1 ||
            SSL_CTX_use_PrivateKey(c.ctx.get(), key.key.get()) != 1) {
            c.error = "client certificate: " + take_openssl_error();
            return c;
        }
        for (std::size_t i = 1; i < chain.certificates.size(); ++i) {
            SSL_CTX_add1_chain_cert(c.ctx.get(), chain.certificates[i].get());
        }
        // The queue is cleared because the fixed message replaces OpenSSL's text.
        if (SSL_CTX_check_private_key(c.ctx.get()) != 1) {
            clear_openssl_errors();
            c.error = "client key: key does not match the certificate";
            return c;
        }
    }
    return c;
}

namespace {

// What a failed verification of the broker's certificate means for the project.
std::string verify_hint(long verify) {
    // The three issuer codes all mean the broker's chain did not end at a certificate from the
    // project.
    switch (verify) {
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return " (the broker's certificate does not lead to the project's server certificate)";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return " (the broker's certificate is made out for another name than the server URL)";
        default:
            return "";
    }
}

// The reason of a failed handshake in words a user can act on.
std::string handshake_failure(SSL* ssl, int error, const std::string& queued) {
    // A failed verification explains the handshake's failure best, so it is reported before any
    // queued error.
    const long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK) {
        return std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify) + verify_hint(verify);
    }
    if (queued.empty()) {
        // Without a queued reason, a system-call error or a closed stream means the broker hung up
        // during the handshake.
        if (error == SSL_ERROR_SYSCALL || error == SSL_ERROR_ZERO_RETURN) {
            return "the server closed the connection during the TLS handshake";
        }
        return "TLS handshake failed";
    }
    // These queued reasons are taken to mean the port does not speak TLS.
    if (queued.find("wrong version number") != std::string::npos || queued.find("packet length too long") != std::string::npos ||
        queued.find("record layer failure") != std::string::npos) {
        return "the server does not answer with TLS on this port (" + queued + ")";
    }
    if (queued.find("unexpected eof") != std::string::npos) return "the server closed the connection during the TLS handshake";
    // The last checks match the broker's alerts about the client certificate.
    if (queued.find("certificate required") != std::string::npos) return "the broker requires a client certificate (" + queued + ")";
    if (queued.find("unknown ca") != std::string::npos || queued.find("bad certificate") != std::string::npos) {
        return "the broker refused the client certificate (" + queued + ")";
    }
    return "TLS handshake failed: " + queued;
}

// With TLS 1.3 the broker judges the client certificate after the handshake has completed on
// the client's side: it then either sends its session tickets or an alert. Waits briefly for
// either; a broker that sends neither within a second is taken to have accepted. Empty when
// accepted, else the reason.
std::string certificate_verdict(SSL* ssl, int fd, const Deadline& deadline) {
    // Waits at most one second, less when the overall deadline is nearer, and shares the overall
    // cancel flag.
    const auto limit = std::min(deadline.remaining(), std::chrono::milliseconds(1000));
    const Deadline verdict(limit, deadline.cancel_flag());
    for (;;) {
        char byte = 0;
        const int rc = SSL_read(ssl, &byte, 1);
        // Any application data means the broker kept the connection, so the certificate was
        // accepted.
        if (rc > 0) return {};
        const int error = SSL_get_error(ssl, rc);
        // Anything other than a need for more data, such as an alert, ends with the worded reason.
        if (error != SSL_ERROR_WANT_READ) return handshake_failure(ssl, error, take_openssl_error());
        // A recorded ticket, or no data within the short limit, counts as acceptance; the leftover
        // errors are cleared.
        if (observed(ssl).ticket || !wait_socket(fd, false, verdict)) {
            clear_openssl_errors();
            return {};
        }
    }
}

}  // namespace

HandshakeResult tls_handshake(int fd, const std::string& host, const TlsMaterial& material, const Deadline& deadline,
                              std::time_t now) {
    HandshakeResult result;
    // Problems with the material are reported before any TLS traffic, naming the certificate or
    // key concerned.
    const std::string problem = material_error(material);
    if (!problem.empty()) {
        result.detail = problem;
        return result;
    }
    // Starts with an empty error queue, so take_openssl_error reports only this handshake's
    // errors.
    clear_openssl_errors();
    ClientContext context = make_client_context(host, material);
    if (!context.error.empty()) {
        result.detail = context.error;
        return result;
    }
    SSL_CTX_set_cert_cb(context.ctx.get(), note_certificate_request, nullptr);
    // Client-side caching without the internal store makes OpenSSL call note_ticket when a session
    // ticket arrives, without keeping any session.
    SSL_CTX_set_session_cache_mode(context.ctx.get(), SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(context.ctx.get(), note_ticket);
    SslPtr ssl(SSL_new(context.ctx.get()));
    Observed seen;
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1) {
        result.detail = "cannot set up TLS: " + take_openssl_error();
        return result;
    }
    // The callbacks reach seen through the app data, so it must stay alive until the last SSL call
    // below.
    SSL_set_app_data(ssl.get(), &seen);
    // SNI is sent only for host names.
    if (!is_ip_literal(host)) SSL_set_tlsext_host_name(ssl.get(), host.c_str());
    for (;;) {
        const int rc = SSL_connect(ssl.get());
        if (rc == 1) break;
        const int error = SSL_get_error(ssl.get(), rc);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            // Waits for whichever direction OpenSSL needs next.
            if (!wait_socket(fd, error == SSL_ERROR_WANT_WRITE, deadline)) {
                result.detail = deadline_text(deadline, "the TLS handshake");
                clear_openssl_errors();
                return result;
            }
            continue;
        }
        result.detail = handshake_failure(ssl.get(), error, take_openssl_error());
        return result;
    }
    // Under TLS 1.2 a rejected client certificate already fails SSL_connect above, so the verdict
    // is awaited only for TLS 1.3.
    if (seen.certificate_asked && SSL_version(ssl.get()) == TLS1_3_VERSION) {
        const std::string refusal = certificate_verdict(ssl.get(), fd, deadline);
        if (!refusal.empty()) {
            result.detail = refusal;
            return result;
        }
    }
    result.ok = true;
    result.detail = SSL_get_version(ssl.get());
    // SSL_get1_peer_certificate returns a new reference, which is freed right after use.
    if (X509* peer = SSL_get1_peer_certificate(ssl.get())) {
        const CertificateInfo info = describe_certificate(peer, now);
        X509_free(peer);
        result.detail += ", server certificate \"" + info.subject + "\" valid until " + info.not_after;
    }
    result.detail += material.server_auth ? ", verified against the project's server certificate"
                                          : ", not verified (server authentication is off)";
    if (material.client_auth) {
        result.detail += ", client certificate offered";
    } else if (seen.certificate_asked) {
        result.detail += "; the broker asked for a client certificate and client authentication is off";
    }
    // Sends close_notify and leaves the socket to the caller; the SSL object and the context are
    // freed on return.
    SSL_shutdown(ssl.get());
    clear_openssl_errors();
    return result;
}

}  // namespace tessera::broker
