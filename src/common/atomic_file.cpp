#include "common/atomic_file.h"
#include "common/atomic_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>

#include "common/text.h"
#endif

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr const char* kTemporarySuffix = ".tmp";
constexpr const char* kBackupSuffix = ".old";
constexpr const char* kMarkerHeading = "tessera staged commit 1";
constexpr std::size_t kRandomDigits = 16;

CommitStepHook& step_hook() {
    static CommitStepHook hook;
    return hook;
}

// An error about one file: the message names the file first, then the rest.
ProjectError file_error(int message, const fs::path& path, std::vector<std::string> more = {}) {
    more.insert(more.begin(), path_to_utf8(path));
    return ProjectError(MessageText(message, std::move(more)));
}

// target + ".<16 hex digits>" + suffix: the names of our temporary and backup files.
fs::path sibling_name_for(const fs::path& target, const char* suffix) {
    static std::mt19937_64 generator{std::random_device{}()};
    char middle[24];
    std::snprintf(middle, sizeof middle, ".%016llx", static_cast<unsigned long long>(generator()));
    fs::path name = target;
    name += middle;
    name += suffix;
    return name;
}

// Whether a file name is one of ours for this target: "<target>.<16 hex digits><suffix>".
bool is_sibling_name(const std::string& name, const std::string& target, const char* suffix) {
    const std::size_t suffix_length = std::strlen(suffix);
    if (name.size() != target.size() + 1 + kRandomDigits + suffix_length) return false;
    if (name.compare(0, target.size(), target) != 0 || name[target.size()] != '.') return false;
    if (name.compare(name.size() - suffix_length, suffix_length, suffix) != 0) return false;
    for (std::size_t i = target.size() + 1; i < target.size() + 1 + kRandomDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Removes the temporary (and backup) files that interrupted writes of this target left.
void remove_stale_siblings(const fs::path& target, bool backups_too) {
    std::error_code ec;
    const std::string target_name = path_to_utf8(target.filename());
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = path_to_utf8(it->path().filename());
        if (is_sibling_name(name, target_name, kTemporarySuffix) ||
            (backups_too && is_sibling_name(name, target_name, kBackupSuffix))) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& p : stale) {
        std::error_code ignored;
        if (fs::is_regular_file(fs::symlink_status(p, ignored))) fs::remove(p, ignored);
    }
}

#ifndef _WIN32
// Makes renames in the folder survive a power cut; a folder that cannot be synced is no error.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// Renames a file over another in the same folder, as one step.
void replace_file(const fs::path& from, const fs::path& to, const fs::path& named) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw file_error(file_message::kCannotWrite, named, {ec.message()});
}
#else
// Each rename is written through to the disk (MOVEFILE_WRITE_THROUGH) instead.
void sync_folder(const fs::path&) {}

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

// Renames a file over another in the same folder, as one step, written through to the disk.
void replace_file(const fs::path& from, const fs::path& to, const fs::path& named) {
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw windows_file_error(named, GetLastError());
    }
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
#endif

// Writes the bytes to a new temporary file beside the target and returns its path. The file
// has the mode of the target it will replace, or the mode for a new file; a copy (`source`
// not empty) has the mode of its source instead, whatever the file it replaces allowed.
fs::path write_temporary(const fs::path& target, std::string_view bytes, NewFileAccess access,
                         const fs::path& source = {}) {
    const fs::path tmp = sibling_name_for(target, kTemporarySuffix);
#ifndef _WIN32
    struct stat old_file {};
    const fs::path& mode_from = source.empty() ? target : source;
    const bool replaces = ::stat(mode_from.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode);
    // Created no wider than its final mode, so its bytes are never readable by more users
    // than the finished file's.
    const mode_t final_mode = replaces ? (old_file.st_mode & 07777)
                                       : (access == NewFileAccess::OwnerOnly ? 0600 : 0644);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, final_mode & 0666);
    if (fd < 0) throw file_error(file_message::kCannotWrite, target, {std::strerror(errno)});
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
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) fail(std::strerror(errno));
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(tmp.c_str());
        throw file_error(file_message::kCannotWrite, target, {reason});
    }
#else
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
#endif
    return tmp;
}

void rename_into_place(const fs::path& tmp, const fs::path& target) {
    try {
        replace_file(tmp, target, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw;
    }
}

void run_step_hook(int step) {
    if (step_hook()) step_hook()(step);
}

// ---- the commit marker ----------------------------------------------------------------------

enum class Direction { Forward, Backward };

struct Marker {
    Direction direction = Direction::Forward;
    std::vector<StagedFileSet::Entry> entries;
};

std::string marker_text(Direction direction, const std::vector<StagedFileSet::Entry>& entries) {
    std::string text = std::string(kMarkerHeading) + "\n";
    text += direction == Direction::Forward ? "forward\n" : "backward\n";
    for (const auto& e : entries) {
        text += path_to_utf8(e.target.filename()) + "\t" + path_to_utf8(e.staged.filename()) + "\t" +
                path_to_utf8(e.backup.filename()) + "\t" + (e.existed ? "1" : "0") + "\n";
    }
    return text;
}

bool is_plain_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// Reads a marker; only names of our own files in this folder are accepted, so a damaged or
// planted marker can never make us rename anything else.
Marker parse_marker(const fs::path& folder, const std::string& text, const fs::path& marker_path) {
    const auto damaged = [&] {
        return ProjectError(
            MessageText(file_message::kDamagedRecord, {path_to_utf8(folder), path_to_utf8(marker_path)}));
    };
    std::istringstream in(text);
    std::string line;
    Marker marker;
    if (!std::getline(in, line) || line != kMarkerHeading) throw damaged();
    if (!std::getline(in, line) || (line != "forward" && line != "backward")) throw damaged();
    marker.direction = line == "forward" ? Direction::Forward : Direction::Backward;
    while (std::getline(in, line)) {
        std::string fields[4];
        std::size_t from = 0;
        for (int i = 0; i < 4; ++i) {
            const std::size_t tab = i < 3 ? line.find('\t', from) : line.size();
            if (tab == std::string::npos) throw damaged();
            fields[i] = line.substr(from, tab - from);
            from = tab + 1;
        }
        if (!is_plain_file_name(fields[0]) || !is_sibling_name(fields[1], fields[0], kTemporarySuffix) ||
            !is_sibling_name(fields[2], fields[0], kBackupSuffix) || (fields[3] != "0" && fields[3] != "1")) {
            throw damaged();
        }
        marker.entries.push_back({folder / utf8_to_path(fields[0]), folder / utf8_to_path(fields[1]),
                                  folder / utf8_to_path(fields[2]), fields[3] == "1"});
    }
    if (marker.entries.empty()) throw damaged();
    return marker;
}

bool exists_now(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

void rename_or_throw(const fs::path& from, const fs::path& to, const fs::path& named) {
    replace_file(from, to, named);
}

void remove_quietly(const fs::path& p) {
    std::error_code ignored;
    fs::remove(p, ignored);
}

// Every step is safe to repeat, so a recovery that is itself interrupted can run again.
void finish_forward(const std::vector<StagedFileSet::Entry>& entries) {
    for (const auto& e : entries) {
        if (exists_now(e.staged)) rename_or_throw(e.staged, e.target, e.target);
    }
    for (const auto& e : entries) remove_quietly(e.backup);
}

void finish_backward(const std::vector<StagedFileSet::Entry>& entries) {
    for (const auto& e : entries) {
        if (exists_now(e.backup)) {
            rename_or_throw(e.backup, e.target, e.target);
        } else if (!e.existed && !exists_now(e.staged)) {
            // The new file was renamed into a place that was empty before.
            std::error_code ec;
            fs::remove(e.target, ec);
            if (ec) throw file_error(file_message::kCannotRemove, e.target, {ec.message()});
        }
    }
    for (const auto& e : entries) remove_quietly(e.staged);
}

// A target is replaced only when it is a regular file that may be written (or nothing yet):
// a symbolic link, a device, a pipe or a folder in its place is refused by name, never turned
// into a regular file, and so is a file marked read-only.
void check_replaceable(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) throw file_error(file_message::kFolderHasItsName, target);
    if (!fs::is_regular_file(status)) throw file_error(file_message::kWriteNotRegular, target);
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    bool read_only = (status.permissions() & writable) == fs::perms::none;
#ifndef _WIN32
    // The write bits that apply to this user (root passes every test but the one above).
    read_only = read_only || ::access(target.c_str(), W_OK) != 0;
#endif
    if (read_only) throw file_error(file_message::kReadOnly, target);
}

}  // namespace

void set_commit_step_hook(CommitStepHook hook) { step_hook() = std::move(hook); }

void write_file_atomically(const fs::path& target, std::string_view bytes, NewFileAccess access) {
    // A file the program could not read back is never written.
    if (bytes.size() > kMaxReadBytes) {
        throw file_error(file_message::kWouldBeTooLong, target,
                         {std::to_string(bytes.size()), std::to_string(kMaxReadBytes)});
    }
    check_replaceable(target);
    remove_stale_siblings(target, false);
    rename_into_place(write_temporary(target, bytes, access), target);
    sync_folder(target.parent_path());
}

void write_copy_atomically(const fs::path& source, const fs::path& target, std::string_view bytes) {
    remove_stale_siblings(target, false);
    rename_into_place(write_temporary(target, bytes, NewFileAccess::OwnerOnly, source), target);
    sync_folder(target.parent_path());
}

void finish_interrupted_commit(const fs::path& folder) {
    const fs::path marker_path = folder / kCommitMarkerName;
    if (!exists_now(marker_path)) return;
    const Marker marker = parse_marker(folder, read_file_bytes(marker_path, 1024 * 1024), marker_path);
    try {
        if (marker.direction == Direction::Forward) finish_forward(marker.entries);
        else finish_backward(marker.entries);
    } catch (const ProjectError& e) {
        throw ProjectError(MessageText(file_message::kUnfinishedSave, {path_to_utf8(folder)}) + e.message());
    }
    sync_folder(folder);
    std::error_code ec;
    fs::remove(marker_path, ec);
    if (ec) throw file_error(file_message::kCannotRemove, marker_path, {ec.message()});
    sync_folder(folder);
}

StagedFileSet::~StagedFileSet() {
    for (const Entry& e : entries_) remove_quietly(e.staged);
}

void StagedFileSet::stage(const fs::path& target, std::string_view bytes) {
    if (entries_.empty()) {
        finish_interrupted_commit(target.parent_path());
        remove_stale_siblings(target.parent_path() / kCommitMarkerName, false);
    } else if (target.parent_path() != entries_.front().target.parent_path()) {
        throw file_error(file_message::kNotBesideTheOthers, target);
    }
    remove_stale_siblings(target, true);
    entries_.push_back({target, write_temporary(target, bytes, access_), {}, false});
    run_step_hook(static_cast<int>(entries_.size()) - 1);
}

void StagedFileSet::commit() {
    std::vector<Entry> pending;
    pending.swap(entries_);
    if (pending.empty()) return;
    const fs::path folder = pending.front().target.parent_path();
    const auto discard_staged = [&] {
        for (const Entry& e : pending) remove_quietly(e.staged);
    };
    for (Entry& e : pending) {
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(e.target, ec);
        e.existed = fs::exists(status);
        if (e.existed && !fs::is_regular_file(status)) {
            discard_staged();
            throw file_error(fs::is_directory(status) ? file_message::kFolderHasItsName
                                                      : file_message::kWriteNotRegular,
                             e.target);
        }
        e.backup = sibling_name_for(e.target, kBackupSuffix);
    }

    int step = static_cast<int>(pending.size());
    const fs::path marker_path = folder / kCommitMarkerName;
    try {
        write_file_atomically(marker_path, marker_text(Direction::Forward, pending), NewFileAccess::OwnerOnly);
    } catch (...) {
        discard_staged();
        throw;
    }
    try {
        run_step_hook(step++);
        for (const Entry& e : pending) {
            if (e.existed) rename_or_throw(e.target, e.backup, e.target);
            run_step_hook(step++);
        }
        for (const Entry& e : pending) {
            rename_or_throw(e.staged, e.target, e.target);
            run_step_hook(step++);
        }
    } catch (const std::exception& failure) {
        // Undo while the process lives: record the new direction first, so that if it dies
        // during the undo, the next reader finishes the undo rather than the commit.
        try {
            write_file_atomically(marker_path, marker_text(Direction::Backward, pending),
                                  NewFileAccess::OwnerOnly);
            finish_interrupted_commit(folder);
        } catch (const std::exception& undo_failure) {
            throw ProjectError(message_of(failure) + MessageText(file_message::kNotPutBack) + message_of(undo_failure));
        }
        throw;
    }
    sync_folder(folder);
    for (const Entry& e : pending) remove_quietly(e.backup);
    run_step_hook(step++);
    remove_quietly(marker_path);
    sync_folder(folder);
}

std::string read_file_bytes(const fs::path& path, std::uintmax_t max_bytes) {
    const auto too_long = [&](std::uintmax_t size) {
        return file_error(file_message::kTooLong, path, {std::to_string(size), std::to_string(max_bytes)});
    };
    try {
#ifndef _WIN32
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
#else
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (fs::is_directory(status)) throw file_error(file_message::kReadFolder, path);
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            throw file_error(file_message::kReadNotRegular, path);
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) throw file_error(file_message::kCannotRead, path, {std::strerror(errno)});
        std::string bytes;
        char block[64 * 1024];
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            const auto n = static_cast<std::size_t>(in.gcount());
            if (bytes.size() + n > max_bytes) throw too_long(bytes.size() + n);
            bytes.append(block, n);
        }
        if (in.bad()) throw file_error(file_message::kCannotRead, path, {std::strerror(EIO)});
        return bytes;
#endif
    } catch (const std::ios_base::failure& e) {
        throw file_error(file_message::kCannotRead, path, {e.what()});
    } catch (const std::bad_alloc&) {
        throw file_error(file_message::kNoMemory, path);
    }
}

}  // namespace tessera
