#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/bounded_read.h"
#include "common/file_messages.h"
#include "common/project_error.h"

namespace tessera::bounded_read_parts {

std::string read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    const auto too_long = [&](std::uintmax_t size) {
        return file_error(file_message::kTooLong, path, {std::to_string(size), std::to_string(max_bytes)});
    };
    // Opened without waiting, so a pipe in the file's place is refused instead of blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw file_error(file_message::kCannotRead, path, {std::strerror(errno)});
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw file_error(file_message::kCannotRead, path, {std::strerror(errno)});
    if (S_ISDIR(info.st_mode)) throw file_error(file_message::kReadFolder, path);
    if (!S_ISREG(info.st_mode)) {
        throw file_error(file_message::kReadNotRegular, path);
    }
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        throw too_long(static_cast<std::uintmax_t>(info.st_size));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Read to the end rather than trusting the size reported up front: files may change
    // size while being read. Never more than the limit, however the file grows.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char block[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw file_error(file_message::kCannotRead, path, {std::strerror(errno)});
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            throw too_long(bytes.size() + static_cast<std::size_t>(n));
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    return bytes;
}

}  // namespace tessera::bounded_read_parts
