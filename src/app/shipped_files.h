#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

// The language files and flag pictures delivered with the program, in the folder
// share/tessera/LANGUAGE beside the program's bin folder (so the build tree and an installed
// tree look alike). Empty when there is no such folder.
std::filesystem::path shipped_language_folder();

// Copies every regular file of `shipped` that `target` lacks into `target` (written
// atomically). A file already in `target` is never touched, whatever it holds: a user's own
// or changed translation stays as it is. A file that cannot be read or written is passed
// over. Gives the names of the files copied.
std::vector<std::string> install_missing_files(const std::filesystem::path& shipped,
                                               const std::filesystem::path& target);

}  // namespace tessera
