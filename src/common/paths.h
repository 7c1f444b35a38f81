#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessera {

// Paths and UTF-8 text, the same on every platform (std::u8string stays inside these two).
std::string path_to_utf8(const std::filesystem::path& path);
std::filesystem::path utf8_to_path(std::string_view utf8);

}  // namespace tessera
