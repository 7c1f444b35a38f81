#pragma once

#include <string>

namespace tessera::testing {

// A Tessera.xml written by hand, as a user or an older version may have left it: the last
// project, the address 10.0.0.9, the language and the two internet flags ("1", "0" or any
// other text).
inline std::string settings_xml(const std::string& project, const std::string& language,
                                const char* internet, const char* update) {
    return "<Conf_Settings><lastproj><projectname>" + project +
           "</projectname></lastproj><lastipadd><ipaddress>10.0.0.9</ipaddress></lastipadd>"
           "<lastlang><language>" + language + "</language></lastlang><lastinternet>"
           "<enable_internet>" + internet + "</enable_internet><enable_update>" + update +
           "</enable_update></lastinternet></Conf_Settings>";
}

}  // namespace tessera::testing
