#pragma once

// The pieces the atomic writer and the staged commit share: names of temporary and backup
// files beside a target and the platform parts (atomic_file_posix /
// atomic_file_windows). Only the common/ units that write files include this.

#include <filesystem>
#include <string>
#include <string_view>

#include "common/atomic_file.h"

namespace tessera::atomic_parts {

inline constexpr const char* kTemporarySuffix = ".tmp";
inline constexpr const char* kBackupSuffix = ".old";

// target + ".<16 hex digits>" + suffix: the names of our temporary and backup files.
std::filesystem::path sibling_name_for(const std::filesystem::path& target, const char* suffix);
// Whether a file name is one of ours for this target: "<target>.<16 hex digits><suffix>".
bool is_sibling_name(const std::string& name, const std::string& target, const char* suffix);
// Removes the temporary (and backup) files that interrupted writes of this target left.
void remove_stale_siblings(const std::filesystem::path& target, bool backups_too);

// Platform parts.
// Makes renames in the folder survive a power cut (POSIX); each rename is written through to
// the disk instead on Windows. A folder that cannot be synced is no error.
void sync_folder(const std::filesystem::path& folder);
// Renames a file over another in the same folder, as one step; errors name `named`.
void replace_file(const std::filesystem::path& from, const std::filesystem::path& to,
                  const std::filesystem::path& named);
// Writes the bytes to a new temporary file beside the target and returns its path. The file
// has the mode of the target it will replace, or the mode for a new file; a copy (`source`
// not empty) has the mode of its source instead, whatever the file it replaces allowed.
std::filesystem::path write_temporary(const std::filesystem::path& target, std::string_view bytes,
                                      NewFileAccess access, const std::filesystem::path& source = {});
// Whether this user may write the existing regular file (the write bits alone do not tell
// for root on POSIX).
bool may_write(const std::filesystem::path& target);

// Renames the temporary file over its target; the temporary file is removed when that fails.
void rename_into_place(const std::filesystem::path& tmp, const std::filesystem::path& target);

}  // namespace tessera::atomic_parts
