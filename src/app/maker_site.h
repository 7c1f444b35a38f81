#pragma once

#include <string>

namespace tessera {

// Base address of the maker's web site: the environment variable TESSERA_MAKER_URL when it
// is set and not empty (tests point it at a local server), otherwise the address fixed when
// the program was built. Never ends in "/".
std::string maker_base_url();

// The maker's home page, as the main window's link opens it.
std::string maker_home_page_url(const std::string& sw_code);

// The version service the new-version check asks, with the product code as its key.
std::string maker_version_query_url(const std::string& sw_code);

// The download page a "New Version Available" link opens.
std::string maker_download_page_url();

// The address as a user reads it: the base address without its scheme ("www.corvane.com").
std::string maker_address_text();

}  // namespace tessera
