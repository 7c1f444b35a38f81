#pragma once

#include <filesystem>
#include <string_view>

#include "common/bounded_read.h"

namespace tessera {

// Who may read a file the program creates. A file that is replaced always keeps the mode
// (and, where the system allows, the group) of the file it replaces; these apply to new files.
enum class NewFileAccess {
    Shared,     // readable by everyone the umask allows (0644 within the umask)
    OwnerOnly,  // readable by its owner only (0600 within the umask): files holding passwords
};

// Writes bytes to a temporary file in the target's folder, flushes it to disk and renames it
// over the target, so the target is either the old file or the complete new one. Temporary
// files that an earlier, interrupted write of the same target left behind are removed first.
// Throws ProjectError naming the file and the system's reason; the old file is then untouched.
// Refused before anything is written: bytes longer than kMaxReadBytes (the program could not
// read the file back), and a target that is not a regular file (a symbolic link, a device, a
// pipe, a folder) or is read-only.
void write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                           NewFileAccess access = NewFileAccess::Shared);

}  // namespace tessera
