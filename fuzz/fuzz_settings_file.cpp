// Tessera.xml may be damaged or hand-edited: reading any bytes must give seven values and
// never crash, and what the writer makes of them must read back to the same values. A value
// XML 1.0 cannot hold (a character reference such as &#1;) is refused by the writer by name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/settings_file.h"
#include "common/project_error.h"
#include "common/text.h"

namespace {

bool same(const tessera::Settings& a, const tessera::Settings& b) {
    return a.Project_Name == b.Project_Name && a.Last_IP == b.Last_IP &&
           a.Current_Language == b.Current_Language && a.Opt_Internet == b.Opt_Internet &&
           a.Opt_Update == b.Opt_Update && a.Opt_Jump_Field == b.Opt_Jump_Field &&
           a.Opt_Auto_Size == b.Opt_Auto_Size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tessera::Settings read =
        tessera::settings_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string written;
    try {
        written = tessera::settings_to_xml(read);
    } catch (const tessera::ProjectError&) {
        bool unwritable = false;
        for (const std::string* text : {&read.Project_Name, &read.Last_IP, &read.Current_Language}) {
            unwritable = unwritable || tessera::first_unwritable_xml_character(*text).has_value();
        }
        if (!unwritable) std::abort();
        return 0;
    }
    const tessera::Settings again = tessera::settings_from_text(written);
    if (!same(read, again)) std::abort();
    return 0;
}
