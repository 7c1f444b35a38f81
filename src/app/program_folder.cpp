/*
 * Decides where the program keeps its data and makes that folder usable. choose_program_folder
 * takes TESSERA_HOME first. Next it takes a per-user data folder when an installed share folder
 * exists, and otherwise it uses the executable's own folder. resolve_program_folder feeds it the
 * process environment, then prepare_per_user_folder creates the per-user tree and copies in
 * missing shipped language files. create_private_folders makes missing parents first, owner-only
 * on POSIX, and check_program_folder throws a ProjectError when the folder cannot be made or
 * written.
 */
#include "app/program_folder.h"

#include "app/shipped_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "common/project_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif


namespace fs = std::filesystem;

namespace tessera {

namespace {

#ifdef _WIN32
constexpr const char* kPerUserFolderName = "Tessera CFG2093";
#else
constexpr const char* kPerUserFolderName = "tessera-cfg2093";
#endif

// The user's application-data folder, or empty when the environment names none.
fs::path user_data_folder(const EnvironmentLookup& environment) {
#ifdef _WIN32
    const std::string appdata = environment("APPDATA");
    if (!appdata.empty()) return fs::u8path(appdata);
    return {};
#else
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return fs::path(xdg);
    const std::string home = environment("HOME");
    // With HOME=/home/u and no usable XDG_DATA_HOME, the data folder is /home/u/.local/share.
    if (!home.empty()) return fs::path(home) / ".local" / "share";
    return {};
#endif
}

}  // namespace

fs::path installed_share_folder(const fs::path& executable_folder) {
    // An executable in /usr/bin gives /usr/share/tessera-cfg2093.
    return executable_folder.parent_path() / "share" / "tessera-cfg2093";
}

ProgramFolderChoice choose_program_folder(const EnvironmentLookup& environment,
                                          const fs::path& executable_folder) {
    ProgramFolderChoice choice;
    const std::string home = environment("TESSERA_HOME");
    if (!home.empty()) {
        choice.kind = ProgramFolderChoice::Kind::Environment;
        choice.folder = fs::path(home);
        return choice;
    }
    std::error_code ec;
    const fs::path share = installed_share_folder(executable_folder);
    const fs::path data = user_data_folder(environment);
    // Per-user mode needs both a data folder and the installed share folder; without either one,
    // the executable's folder is used.
    if (!data.empty() && fs::is_directory(share, ec)) {
        choice.kind = ProgramFolderChoice::Kind::PerUser;
        choice.folder = data / kPerUserFolderName;
        choice.shipped_language_folder = share / program_layout::kLanguageFolder;
        return choice;
    }
    choice.kind = ProgramFolderChoice::Kind::Portable;
    choice.folder = executable_folder;
    return choice;
}

std::error_code create_private_folders(const fs::path& folder) {
    std::error_code ec;
    // A folder that already exists counts as success, and its permissions are left untouched.
    if (fs::is_directory(folder, ec)) return {};
    const fs::path parent = folder.parent_path();
    // The recursion stops at the root, whose parent is itself, or at the first part of a relative
    // path, whose parent is empty.
    if (!parent.empty() && parent != folder) {
        if (const std::error_code up = create_private_folders(parent)) return up;
    }
#ifdef _WIN32
    fs::create_directory(folder, ec);
    return ec;
#else
    if (::mkdir(folder.c_str(), 0700) == 0) return {};
    const int error = errno;
    // EEXIST with no folder means a file of that name is in the way, so it is reported as not a
    // directory.
    if (error == EEXIST && fs::is_directory(folder, ec)) return {};  // made by someone else meanwhile
    return {error == EEXIST ? ENOTDIR : error, std::generic_category()};
#endif
}

void check_program_folder(const fs::path& folder) {
    const auto unusable = [&](const std::string& reason) {
        return ProjectError(MessageText(kProgramFolderUnusableMessage, {path_to_utf8(folder), reason}));
    };
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // Tested before ec because a missing folder also sets ec, yet it should be created rather than
    // rejected.
    if (status.type() == fs::file_type::not_found) {
        if (const std::error_code made = create_private_folders(folder)) throw unusable(made.message());
    } else if (ec) {
        throw unusable(ec.message());
    } else if (status.type() != fs::file_type::directory) {
        throw unusable(std::make_error_code(std::errc::not_a_directory).message());
    }
#ifndef _WIN32
    // Only a real file shows whether the folder takes one: permissions, a read-only file
    // system and access rules all have their say.
    std::string probe = path_to_utf8(folder / ".tessera-write-test-XXXXXX");
    // mkstemp replaces the XXXXXX in place, so probe then names the file that close and unlink
    // remove.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) throw unusable(std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
#endif
}

void prepare_per_user_folder(const ProgramFolderChoice& choice) {
    if (choice.kind != ProgramFolderChoice::Kind::PerUser) return;
    (void)create_private_folders(choice.folder);
    const ProgramFolders folders = program_folders(choice.folder);
    for (const fs::path& sub : {folders.projects, folders.master, folders.language}) (void)create_private_folders(sub);
    // Only the per-user choice carries a shipped language folder to copy from.
    if (!choice.shipped_language_folder) return;
    install_missing_files(*choice.shipped_language_folder, folders.language);
}

fs::path executable_folder() {
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    // n is the length written, so the wstring holds the path without the terminating null.
    return fs::path(std::wstring(buffer, n)).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // When /proc/self/exe cannot be read, the current working folder is used instead.
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
#endif
}

fs::path resolve_program_folder() {
    const ProgramFolderChoice choice = choose_program_folder(
        [](const char* name) {
            const char* value = std::getenv(name);
            return value == nullptr ? std::string() : std::string(value);
        },
        executable_folder());
    prepare_per_user_folder(choice);
    return choice.folder;
}

}  // namespace tessera
