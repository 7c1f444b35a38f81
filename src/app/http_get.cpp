/*
 * Carries out one HTTP GET through libcurl's easy interface and turns the outcome into an
 * HttpReply. get sets up a curl handle and a Transfer record that two callbacks share: on_body
 * collects the body up to the byte limit, and on_progress ends the transfer once the stop token
 * asks for it. After curl_easy_perform, the checks run in this order: oversize, stopped, transport
 * error, status outside 200 to 299, then success with the body moved out. libcurl's global setup
 * runs once per process, before the first handle.
 */
#include "app/http_get.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace tessera {

namespace {

// Shared with both callbacks through a void pointer; it lives on get's stack, so it outlasts the
// transfer that uses it.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool too_long = false;
    std::stop_token stop;
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The check comes before appending, so body never exceeds limit: with limit 4096, 4000 bytes
    // held and a 200-byte chunk, 4200 > 4096 ends the transfer. A limit of 0 rejects any non-empty
    // chunk.
    if (t->body.size() + n > t->limit) {
        t->too_long = true;
        return 0;  // ends the transfer: nothing beyond the limit is read
    }
    t->body.append(data, n);
    return n;
}

// libcurl calls this while the transfer runs; a nonzero return aborts the transfer with
// CURLE_ABORTED_BY_CALLBACK, which get reports as stopped.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

void initialise_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpReply CurlHttpGet::get(const HttpRequest& request, std::stop_token stop) {
    initialise_curl_once();
    HttpReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        reply.error = "the HTTP client could not be started";
        return reply;
    }
    Transfer transfer;
    transfer.limit = request.max_body_bytes;
    transfer.stop = stop;

    curl_slist* headers = nullptr;
    if (!request.accept.empty()) headers = curl_slist_append(headers, ("Accept: " + request.accept).c_str());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> header_list(headers, &curl_slist_free_all);

    CURL* c = curl.get();
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.total_timeout_ms);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // runs on a worker thread
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    if (request.max_body_bytes > 0) {
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.max_body_bytes));
    }

    const CURLcode result = curl_easy_perform(c);
    // This is tested before the other codes because a short return from on_body surfaces as a
    // write error rather than a code of its own; only the flag tells the two apart.
    if (transfer.too_long || result == CURLE_FILESIZE_EXCEEDED) {
        reply.error = "the reply is longer than " + std::to_string(request.max_body_bytes) + " bytes";
        return reply;
    }
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        reply.error = "the request was stopped";
        return reply;
    }
    if (result != CURLE_OK) {
        reply.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(result);
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        reply.error = "the server answered with status " + std::to_string(status);
        return reply;
    }
    reply.ok = true;
    reply.body = std::move(transfer.body);
    return reply;
}

}  // namespace tessera
