/*
 * Names the backup of a settings file that could not be read (its path with ".damaged" appended)
 * and writes the file's current bytes there through an atomic copy.
 */
#include "pargen/damaged_copy.h"

#include <system_error>

#include "common/atomic_copy.h"
#include "common/bounded_read.h"

namespace fs = std::filesystem;

namespace tessera {

fs::path damaged_copy_path(const fs::path& file) {
    fs::path copy = file;
    copy += ".damaged";
    return copy;
}

void keep_damaged_copy(const fs::path& file) {
    std::error_code ec;
    // Only a path that does not exist returns early; any other status, an error included, goes on
    // to the read.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return;
    // The whole file is read into memory before the copy is written.
    write_copy_atomically(file, damaged_copy_path(file), read_file_bytes(file));
}

}  // namespace tessera
