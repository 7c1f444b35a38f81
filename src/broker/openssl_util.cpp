/*
 * Makes read-only memory BIOs over text and turns OpenSSL's per-thread error queue into a single
 * reason string.
 */
#include "broker/openssl_util.h"

#include <climits>

#include <openssl/err.h>

namespace tessera::broker {

// BIO_new_mem_buf takes an int length, so longer text is cut to INT_MAX bytes.
BioPtr memory_bio(std::string_view text) {
    const int size = text.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
    return BioPtr(BIO_new_mem_buf(text.data(), size));
}

// Takes the oldest error, then empties the rest of the queue so later calls start clean. Without a
// reason string, the full error line is written, truncated to the buffer.
std::string take_openssl_error() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return {};
    const char* reason = ERR_reason_error_string(code);
    if (reason != nullptr) return reason;
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return buffer;
}

void clear_openssl_errors() { ERR_clear_error(); }

}  // namespace tessera::broker
