#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tessera {

// Far above the largest real project, settings or language file, far below what would
// exhaust memory.
inline constexpr std::uintmax_t kMaxReadBytes = 64u * 1024u * 1024u;

// Reads a whole regular file as bytes. Throws ProjectError naming the file when it cannot be
// read, is a folder, a device or a pipe (never waited on), or is longer than max_bytes.
std::string read_file_bytes(const std::filesystem::path& path, std::uintmax_t max_bytes = kMaxReadBytes);

namespace bounded_read_parts {
// The platform part (bounded_read_posix / bounded_read_windows): the same, throwing what the
// system and the streams throw as they come.
std::string read_regular_file(const std::filesystem::path& path, std::uintmax_t max_bytes);
}  // namespace bounded_read_parts

}  // namespace tessera
