/*
 * Builds the maker's web addresses from one base, taken from the environment or from the build
 * configuration. Trailing slashes are removed so that each path can be appended with its own
 * leading slash.
 */
#include "app/maker_site.h"

#include <cstdlib>

#include "common/build_config.h"

namespace tessera {

std::string maker_base_url() {
    const char* from_environment = std::getenv("TESSERA_MAKER_URL");
    std::string base = (from_environment != nullptr && *from_environment != '\0')
                           ? std::string(from_environment)
                           : std::string(build::kMakerUrl);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::string maker_home_page_url(const std::string& sw_code) {
    return maker_base_url() + "/HOME/default.asp?frompg=" + sw_code;
}

std::string maker_version_query_url(const std::string& sw_code) {
    return maker_base_url() + "/home/download/GetversionSW.asp?nomesw=" + sw_code;
}

std::string maker_download_page_url() { return maker_base_url() + "/Home/download/download.asp#GWY2093"; }

std::string maker_address_text() {
    const std::string base = maker_base_url();
    const std::size_t scheme_end = base.find("://");
    return scheme_end == std::string::npos ? base : base.substr(scheme_end + 3);
}

}  // namespace tessera
