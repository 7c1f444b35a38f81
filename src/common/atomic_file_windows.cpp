#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/atomic_file_parts.h"
#include "common/file_messages.h"
#include "common/project_error.h"
#include "common/text.h"

namespace fs = std::filesystem;

namespace tessera::atomic_parts {

namespace {


// The system's own words for an error.
std::string system_reason(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (n == 0 || buffer == nullptr) return "system error " + std::to_string(error);
    const std::u16string text(buffer, buffer + n);
    LocalFree(buffer);
    std::string reason = utf16_to_utf8(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

// Windows refuses to rename over (or away) a file another program holds open without delete
// sharing, saying "access denied" (or "sharing violation"). Whether that was the reason shows
// when the file is asked for delete access with every sharing allowed.
bool is_held_open(const fs::path& file, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    const HANDLE probe = CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

ProjectError windows_file_error(const fs::path& named, DWORD error) {
    if (is_held_open(named, error)) return file_error(file_message::kHeldOpen, named);
    return file_error(file_message::kCannotWrite, named, {system_reason(error)});
}

// Gives the new file the access rules (DACL) of the file it replaces, so a replaced file is
// never readable by more users than before. A file system without them has nothing to keep.
void keep_access_rules(const fs::path& old_file, const fs::path& new_file, const fs::path& named) {
    DWORD needed = 0;
    GetFileSecurityW(old_file.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    if (needed == 0) return;
    std::vector<unsigned char> descriptor(needed);
    if (!GetFileSecurityW(old_file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) return;
    if (!SetFileSecurityW(new_file.c_str(), DACL_SECURITY_INFORMATION, descriptor.data())) {
        throw windows_file_error(named, GetLastError());
    }
}
}  // namespace

// Each rename is written through to the disk (MOVEFILE_WRITE_THROUGH) instead.
void sync_folder(const fs::path&) {}

void replace_file(const fs::path& from, const fs::path& to, const fs::path& named) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw windows_file_error(named, GetLastError());
    }
}

fs::path write_temporary(const fs::path& target, std::string_view bytes, NewFileAccess access,
                         const fs::path& source) {
    const fs::path tmp = sibling_name_for(target, kTemporarySuffix);
    // New files take the access rules of their folder: on Windows the program folder lies
    // in the user's own profile.
    (void)access;
    const fs::path& attributes_from = source.empty() ? target : source;
    const DWORD old_attributes = GetFileAttributesW(attributes_from.c_str());
    const bool replaces = old_attributes != INVALID_FILE_ATTRIBUTES && !(old_attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A read-only file is not replaced, as Windows refuses every write to it (Wine's rename
    // would replace it all the same).
    const DWORD target_attributes = GetFileAttributesW(target.c_str());
    if (target_attributes != INVALID_FILE_ATTRIBUTES && (target_attributes & FILE_ATTRIBUTE_READONLY) &&
        !(target_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw windows_file_error(target, ERROR_ACCESS_DENIED);
    }
    const HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw windows_file_error(target, GetLastError());
    bool open = true;
    const auto fail = [&](DWORD error) {
        if (open) CloseHandle(file);
        DeleteFileW(tmp.c_str());
        throw windows_file_error(target, error);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) fail(GetLastError());
        if (written == 0) fail(ERROR_WRITE_FAULT);
        done += written;
    }
    if (!FlushFileBuffers(file)) fail(GetLastError());
    open = false;
    if (!CloseHandle(file)) fail(GetLastError());
    if (replaces) {
        try {
            keep_access_rules(attributes_from, tmp, target);
        } catch (...) {
            DeleteFileW(tmp.c_str());
            throw;
        }
        // Hidden, system, archive and not-indexed stay as they were.
        constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        const DWORD kept = old_attributes & kKept;
        if (!SetFileAttributesW(tmp.c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)) fail(GetLastError());
    }
    return tmp;
}

// The read-only attribute shows in the write bits already.
bool may_write(const fs::path&) { return true; }

}  // namespace tessera::atomic_parts
