/*
 * Finds and deletes leftover "tessera-broker-" folders in a parent folder, by default the system's
 * temporary folder. Entries are first filtered by name, then checked with lstat to be real
 * directories of the effective user with mode exactly 0700, and only after the scan are they
 * removed.
 */
#include "broker/private_folder.h"

#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace tessera::broker {

namespace {

constexpr std::string_view kPrefix = "tessera-broker-";

// The name mkdtemp made from "tessera-broker-XXXXXX".
bool is_private_folder_name(const std::string& name) {
    // The prefix must be followed by exactly six letters or digits, so "tessera-broker-ab12" or a
    // name with a dot in its tail is rejected.
    if (name.size() != kPrefix.size() + 6 || !name.starts_with(kPrefix)) return false;
    for (std::size_t i = kPrefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        const bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) return false;
    }
    return true;
}

}  // namespace

std::size_t remove_stale_private_folders(const std::filesystem::path& parent) {
    std::error_code ec;
    const std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path(ec) : parent;
    // Without a temporary folder there is nothing to scan.
    if (ec) return 0;
    std::vector<std::filesystem::path> found;
    // A read error ends the scan, but the folders found up to then are still removed.
    for (std::filesystem::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (!is_private_folder_name(path.filename().string())) continue;
        struct stat info {};
        // lstat does not follow links, so a link to a directory fails S_ISDIR. The 07777 mask also
        // takes in the setuid, setgid and sticky bits, so any of them rules the folder out.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
            (info.st_mode & 07777) != 0700) {
            continue;
        }
        found.push_back(path);
    }
    std::size_t removed = 0;
    // Removal waits until the scan is over, so the directory iterator never sees entries vanish
    // under it.
    for (const std::filesystem::path& path : found) {
        std::error_code ignored;
        // A folder is counted only when remove_all returns neither its error value nor an error
        // code.
        if (std::filesystem::remove_all(path, ignored) != static_cast<std::uintmax_t>(-1) && !ignored)
            ++removed;
    }
    return removed;
}

}  // namespace tessera::broker
