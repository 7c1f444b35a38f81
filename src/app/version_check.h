#pragma once

#include <stop_token>
#include <string>
#include <string_view>

#include "common/build_config.h"

namespace tessera {

class HttpGet;

// The program's own version, as the version service compares it: the version the build gives
// the program and its package.
inline constexpr const char* SW_Version = build::kVersion;

// The version number in a text such as "VER. 1.004" or "1.003": the part after the first
// blank (all of it without one), trimmed; its characters 1, 3, 4 and 5 (character 2 is
// normally the point) read as a whole number. -1 when it has fewer than five characters or
// those four are not a number.
int Conv_Version(std::string_view Ver_str);

// Whether the version service's reply names a version newer than SW_Version. An empty reply,
// "VER. 0.000" and anything that is not a version are not newer.
bool reply_names_newer_version(std::string_view reply);

struct VersionCheckResult {
    bool newer = false;       // the service names a newer version
    bool failed = false;      // the request did not give a reply
    std::string version;      // the version text the service gave, trimmed, when newer
    std::string error;        // why the request failed
};

// Asks the maker's version service (maker_site.h) for the product code's newest version over
// HTTP/1.0 without cookies; connection time-out 5 s, the whole request 10 s, at most 4096
// bytes of reply. A failure is not newer; the result says why.
VersionCheckResult Check_Version(HttpGet& http, const std::string& sw_code,
                                 std::stop_token stop = {});

}  // namespace tessera
