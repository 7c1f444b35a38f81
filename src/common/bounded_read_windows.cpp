/*
 * Reads a file on Windows. It refuses folders and other non-regular files by their status, then
 * reads in 64 KiB blocks to the end, checking the running total against the limit for each block,
 * so a file that grows while being read is still refused.
 */
#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/bounded_read.h"
#include "common/file_messages.h"
#include "common/project_error.h"

namespace fs = std::filesystem;

namespace tessera::bounded_read_parts {

std::string read_regular_file(const fs::path& path, std::uintmax_t max_bytes) {
    const auto too_long = [&](std::uintmax_t size) {
        return file_error(file_message::kTooLong, path, {std::to_string(size), std::to_string(max_bytes)});
    };
    std::error_code ec;
    // If the status cannot be read, it reports "not found", so a missing file reaches the ifstream
    // and is reported as unreadable.
    const fs::file_status status = fs::status(path, ec);
    if (fs::is_directory(status)) throw file_error(file_message::kReadFolder, path);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw file_error(file_message::kReadNotRegular, path);
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) throw file_error(file_message::kCannotRead, path, {std::strerror(errno)});
    std::string bytes;
    char block[64 * 1024];
    // The last partial block makes read() fail, but gcount() still holds its bytes. A 100000-byte
    // file reads 65536, then 34464, then stops when gcount is 0.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        const auto n = static_cast<std::size_t>(in.gcount());
        if (bytes.size() + n > max_bytes) throw too_long(bytes.size() + n);
        bytes.append(block, n);
    }
    // bad() marks a real read error, unlike the eof and fail flags that ordinary end of file sets.
    if (in.bad()) throw file_error(file_message::kCannotRead, path, {std::strerror(EIO)});
    return bytes;
}

}  // namespace tessera::bounded_read_parts
