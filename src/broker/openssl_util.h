#pragma once

// Owning pointers for the OpenSSL objects the TLS checks and the handshake use, and the
// reason text of the library's last error.

#include <memory>
#include <string>
#include <string_view>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tessera::broker {

struct OpenSslFree {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
    void operator()(SSL* p) const { SSL_free(p); }
    void operator()(X509_STORE* p) const { X509_STORE_free(p); }
};

using BioPtr = std::unique_ptr<BIO, OpenSslFree>;
using X509Ptr = std::unique_ptr<X509, OpenSslFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using SslCtxPtr = std::unique_ptr<SSL_CTX, OpenSslFree>;
using SslPtr = std::unique_ptr<SSL, OpenSslFree>;

// A read-only memory BIO over the text (which must outlive it).
BioPtr memory_bio(std::string_view text);

// The reason of the oldest error queued by OpenSSL on this thread ("bad decrypt"), or empty;
// the queue is emptied.
std::string take_openssl_error();

// Empties this thread's OpenSSL error queue.
void clear_openssl_errors();

}  // namespace tessera::broker
