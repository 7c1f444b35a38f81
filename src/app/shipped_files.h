#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

// The language files and flag pictures delivered with the program: those of an installed
// program (installed_share_folder / LANGUAGE), else those the build puts in
// share/tessera/LANGUAGE beside its bin folder. Empty when there are none.
std::filesystem::path shipped_language_folder();

// Copies every regular file of `shipped` that `target` lacks into `target` (written
// atomically). A file already in `target` is never touched, whatever it holds: a user's own
// or changed translation stays as it is. A file that cannot be read or written is passed
// over. Gives the names of the files copied.
std::vector<std::string> install_missing_files(const std::filesystem::path& shipped,
                                               const std::filesystem::path& target);

}  // namespace tessera
