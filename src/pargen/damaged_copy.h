#pragma once

#include <filesystem>

namespace tessera {

// Where a settings file that could not be read is kept before the first save replaces it:
// beside it, its name followed by ".damaged" ("ParGen.xml.damaged").
std::filesystem::path damaged_copy_path(const std::filesystem::path& file);

// Copies the file's bytes to its damaged copy, replacing an older copy, atomically; the copy
// has the file's mode (it may hold passwords and the client key). Throws
// ProjectError naming the file when it cannot be read or the copy cannot be written; a file
// that no longer exists needs no copy.
void keep_damaged_copy(const std::filesystem::path& file);

}  // namespace tessera
