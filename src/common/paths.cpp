/*
 * Converts paths to and from UTF-8 through std::u8string, copying the bytes between char8_t and
 * char unchanged.
 */
#include "common/paths.h"

namespace tessera {

std::string path_to_utf8(const std::filesystem::path& path) {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
}

std::filesystem::path utf8_to_path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tessera
