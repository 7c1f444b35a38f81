/*
 * Writes a file by putting its bytes in a uniquely named temporary file beside the target and
 * renaming that over the target. Temporary names have the form "<target>.<16 hex digits><suffix>".
 * The same helpers that make these names also recognise them, so each new write first removes the
 * temporaries that interrupted writes of that target left behind. The order is: check the target,
 * clear stale temporaries, write and flush the temporary through the platform part, rename it into
 * place (deleting it if the rename fails), then sync the folder.
 */
#include "common/atomic_file.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "common/atomic_copy.h"
#include "common/atomic_file_parts.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"

namespace fs = std::filesystem;

namespace tessera {

namespace atomic_parts {

namespace {

// This must match the "%016llx" in sibling_name_for: a 64-bit value zero-padded to exactly 16
// lowercase hex digits.
constexpr std::size_t kRandomDigits = 16;

}  // namespace

fs::path sibling_name_for(const fs::path& target, const char* suffix) {
    // Seeded once per process and shared by every call, so repeated names for the same target
    // differ.
    static std::mt19937_64 generator{std::random_device{}()};
    // The 18 bytes used (a dot, 16 digits and the terminating NUL) fit in 24.
    char middle[24];
    std::snprintf(middle, sizeof middle, ".%016llx", static_cast<unsigned long long>(generator()));
    fs::path name = target;
    name += middle;
    name += suffix;
    return name;
}

bool is_sibling_name(const std::string& name, const std::string& target, const char* suffix) {
    const std::size_t suffix_length = std::strlen(suffix);
    // The length alone rules out most names. For target "a.txt" and suffix ".tmp" it must be 5 + 1
    // + 16 + 4 = 26.
    if (name.size() != target.size() + 1 + kRandomDigits + suffix_length) return false;
    if (name.compare(0, target.size(), target) != 0 || name[target.size()] != '.') return false;
    if (name.compare(name.size() - suffix_length, suffix_length, suffix) != 0) return false;
    for (std::size_t i = target.size() + 1; i < target.size() + 1 + kRandomDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

void remove_stale_siblings(const fs::path& target, bool backups_too) {
    std::error_code ec;
    const std::string target_name = path_to_utf8(target.filename());
    std::vector<fs::path> stale;
    // An unreadable folder sets ec and silently ends the scan, and then nothing is removed.
    // Matches are collected first and removed only after the scan, so the folder is not changed
    // while it is being iterated.
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        if (is_sibling_name(name, target_name, kTemporarySuffix) ||
            (backups_too && is_sibling_name(name, target_name, kBackupSuffix))) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& p : stale) {
        std::error_code ignored;
        // symlink_status means a link or folder that happens to carry a matching name is left
        // alone. Removal errors are ignored.
        if (fs::is_regular_file(fs::symlink_status(p, ignored))) fs::remove(p, ignored);
    }
}

void rename_into_place(const fs::path& tmp, const fs::path& target) {
    try {
        // The target is passed as the name for errors, so a failure names the user's file, not the
        // temporary.
        replace_file(tmp, target, target);
    } catch (...) {
        std::error_code ignored;
        // The original error is rethrown after cleanup, and the old target is untouched.
        fs::remove(tmp, ignored);
        throw;
    }
}

}  // namespace atomic_parts

using namespace atomic_parts;

namespace {

// A target is replaced only when it is a regular file that may be written (or nothing yet):
// a symbolic link, a device, a pipe or a folder in its place is refused by name, never turned
// into a regular file, and so is a file marked read-only.
void check_replaceable(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    // A missing target, or one whose status cannot be read, has nothing to refuse, and a new file
    // is created.
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) throw file_error(file_message::kFolderHasItsName, target);
    if (!fs::is_regular_file(status)) throw file_error(file_message::kWriteNotRegular, target);
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Both tests are needed. With no write bit at all the file is refused even for root. Write
    // bits on a file owned by someone else still fail may_write on POSIX.
    if ((status.permissions() & writable) == fs::perms::none || !may_write(target)) throw file_error(file_message::kReadOnly, target);
}

}  // namespace

void write_file_atomically(const fs::path& target, std::string_view bytes, NewFileAccess access) {
    // A file the program could not read back is never written.
    if (bytes.size() > kMaxReadBytes) {
        // This is checked before anything is touched, so an oversized write leaves no temporary
        // behind.
        throw file_error(file_message::kWouldBeTooLong, target,
                         {std::to_string(bytes.size()), std::to_string(kMaxReadBytes)});
    }
    check_replaceable(target);
    // Passing false leaves ".old" backup files in place.
    remove_stale_siblings(target, false);
    rename_into_place(write_temporary(target, bytes, access), target);
    // The sync comes after the rename, so the new directory entry is what reaches the disk.
    sync_folder(target.parent_path());
}

void write_copy_atomically(const fs::path& source, const fs::path& target, std::string_view bytes) {
    remove_stale_siblings(target, false);
    // OwnerOnly applies only when the source cannot be read as a regular file; otherwise
    // write_temporary takes the source's mode and group.
    rename_into_place(write_temporary(target, bytes, NewFileAccess::OwnerOnly, source), target);
    sync_folder(target.parent_path());
}

}  // namespace tessera
