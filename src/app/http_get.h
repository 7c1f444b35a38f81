#pragma once

#include <cstddef>
#include <stop_token>
#include <string>

namespace tessera {

// One HTTP GET as the new-version check sends it.
struct HttpRequest {
    std::string url;
    std::string accept;
    long connect_timeout_ms = 5000;  // to open the connection
    long total_timeout_ms = 10000;   // for the whole request, reply included
    std::size_t max_body_bytes = 4096;
};

struct HttpReply {
    bool ok = false;     // a complete reply with a success status
    std::string body;    // when ok
    std::string error;   // why not, in words, when not ok
};

// The seam between the version check and the network: tests give a fake, the program the
// libcurl client.
class HttpGet {
public:
    virtual ~HttpGet() = default;
    // Never throws. A stop request ends a running transfer soon (within about a second)
    // with a failed reply.
    virtual HttpReply get(const HttpRequest& request, std::stop_token stop = {}) = 0;
};

// HTTP/1.0 without cookies through libcurl. Redirects are not followed; a status of 400 and
// above, a reply longer than max_body_bytes and every transfer error are failures.
class CurlHttpGet final : public HttpGet {
public:
    HttpReply get(const HttpRequest& request, std::stop_token stop = {}) override;
};

}  // namespace tessera
