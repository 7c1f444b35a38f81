/*
 * Asks the maker's service for the newest version and compares it with the program's own.
 * Check_Version sends the request, reply_names_newer_version reads both version texts through
 * Conv_Version and compares them as whole numbers, and the result carries the remote version text
 * only when it is newer.
 */
#include "app/version_check.h"

#include "app/http_get.h"
#include "app/maker_site.h"
#include "common/text.h"

namespace tessera {

namespace {

constexpr const char* kAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

int Conv_Version(std::string_view Ver_str) {
    const std::size_t blank = Ver_str.find(' ');
    const std::string t = trim(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    // Worked example: "VER. 1.004" gives "1.004"; characters 0, 2, 3 and 4 give "1004", that is
    // 1004. "1.003" gives 1003. Character 1 is never looked at.
    if (t.size() < 5) return -1;
    const std::string digits{t[0], t[2], t[3], t[4]};
    // Only the digits themselves: a sign in one of the four places is not a version.
    for (char c : digits) {
        // A sign or a letter in any of the four places gives -1 before parsing.
        if (c < '0' || c > '9') return -1;
    }
    const auto number = parse_whole_number(digits);
    return number ? static_cast<int>(*number) : -1;
}

bool reply_names_newer_version(std::string_view reply) {
    const std::string r = upper_ascii(trim(reply));
    // The upper-cased comparison also catches "ver. 0.000", the reply that names no version.
    if (r.empty() || r == "VER. 0.000") return false;
    const int local = Conv_Version(SW_Version);
    const int remote = Conv_Version(trim(reply));
    // A version that cannot be read on either side is not newer.
    if (local == -1 || remote == -1) return false;
    return remote > local;
}

VersionCheckResult Check_Version(HttpGet& http, const std::string& sw_code, std::stop_token stop) {
    HttpRequest request;
    request.url = maker_version_query_url(sw_code);
    request.accept = kAccept;
    const HttpReply reply = http.get(request, stop);
    VersionCheckResult result;
    if (!reply.ok) {
        result.failed = true;
        result.error = reply.error;
        return result;
    }
    result.newer = reply_names_newer_version(reply.body);
    if (result.newer) {
        const std::string t = trim(reply.body);
        const std::size_t blank = t.find(' ');
        // The stored version is the part after the first blank, trimmed: "VER. 1.004" gives
        // "1.004", and "1.004" stays as it is.
        result.version = trim(blank == std::string::npos ? std::string_view(t) : std::string_view(t).substr(blank + 1));
    }
    return result;
}

}  // namespace tessera
