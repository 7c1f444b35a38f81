#pragma once

#include <filesystem>
#include <string_view>

namespace tessera {

// Writes the bytes of a copy of `source` (read by the caller) as write_file_atomically does,
// but the copy takes the mode and group of its source, not of the file it replaces: a copy of
// a file only its owner may read is never readable by more. Without a readable source the
// copy is readable by its owner only. Throws ProjectError naming the copy.
void write_copy_atomically(const std::filesystem::path& source, const std::filesystem::path& target,
                           std::string_view bytes);

}  // namespace tessera
