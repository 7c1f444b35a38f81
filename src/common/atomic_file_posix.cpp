/*
 * Provides the POSIX platform parts. The temporary is created exclusively, with the mode of the
 * file it replaces (or of the copy's source), written completely with retries on EINTR, flushed
 * with fsync and closed. Renaming uses std::filesystem::rename, and folder durability comes from
 * fsync on the opened folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/atomic_file_parts.h"
#include "common/file_messages.h"
#include "common/project_error.h"

namespace fs = std::filesystem;

namespace tessera::atomic_parts {

void sync_folder(const fs::path& folder) {
    // A bare file name such as "a.txt" has an empty parent, which means the current folder.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

void replace_file(const fs::path& from, const fs::path& to, const fs::path& named) {
    std::error_code ec;
    fs::rename(from, to, ec);
    // A failed rename leaves the temporary; rename_into_place removes it.
    if (ec) throw file_error(file_message::kCannotWrite, named, {ec.message()});
}
fs::path write_temporary(const fs::path& target, std::string_view bytes, NewFileAccess access,
                         const fs::path& source) {
    const fs::path tmp = sibling_name_for(target, kTemporarySuffix);
    struct stat old_file {};
    const fs::path& mode_from = source.empty() ? target : source;
    // A missing path or one that is not a regular file gives the mode for a new file instead.
    const bool replaces = ::stat(mode_from.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
    // Created no wider than its final mode, so its bytes are never readable by more users
    // than the finished file's.
    const mode_t final_mode = replaces ? (old_file.st_mode & 07777)
                                       : (access == NewFileAccess::OwnerOnly ? 0600 : 0644);
    // O_EXCL refuses an existing name, so a clash is never written through. The creation mode
    // drops execute and special bits and is narrowed by the umask; fchmod later sets the exact old
    // mode. For example, old mode 04755 is created as 0644 and then set back to 04755.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, final_mode & 0666);
    if (fd < 0) throw file_error(file_message::kCannotWrite, target, {std::strerror(errno)});
    // Closes, deletes the temporary and throws, so it never returns.
    const auto fail = [&](const std::string& reason) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw file_error(file_message::kCannotWrite, target, {reason});
    };
    if (replaces) {
        // The group first: changing it may clear the set-group-ID bit, which the mode restores.
        if (old_file.st_gid != ::getgid()) (void)::fchown(fd, static_cast<uid_t>(-1), old_file.st_gid);
        if (::fchmod(fd, final_mode) != 0) fail(std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Short writes advance done and the loop writes the rest.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    // The bytes must be on disk before the rename makes them the target.
    if (::fsync(fd) != 0) fail(std::strerror(errno));
    // A failing close can still mean lost data. fail is not used here because the descriptor is
    // already closed.
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        throw file_error(file_message::kCannotWrite, target, {reason});
    }
    return tmp;
}

// Asks the system itself, so ownership and root privileges count, not just the mode bits.
bool may_write(const fs::path& target) { return ::access(target.c_str(), W_OK) == 0; }

}  // namespace tessera::atomic_parts
