#include "app/program_folder.h"

#include "app/shipped_files.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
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
    if (!home.empty()) return fs::path(home) / ".local" / "share";
    return {};
#endif
}

}  // namespace

fs::path installed_share_folder(const fs::path& executable_folder) {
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
    if (!data.empty() && fs::is_directory(share, ec)) {
        choice.kind = ProgramFolderChoice::Kind::PerUser;
        choice.folder = data / kPerUserFolderName;
        choice.shipped_language_folder = share / "LANGUAGE";
        return choice;
    }
    choice.kind = ProgramFolderChoice::Kind::Portable;
    choice.folder = executable_folder;
    return choice;
}

void prepare_per_user_folder(const ProgramFolderChoice& choice) {
    if (choice.kind != ProgramFolderChoice::Kind::PerUser) return;
    std::error_code ignored;
    fs::create_directories(choice.folder, ignored);
    for (const char* sub : {"PROJECTS", "MASTER", "LANGUAGE"}) fs::create_directory(choice.folder / sub, ignored);
    if (!choice.shipped_language_folder) return;
    install_missing_files(*choice.shipped_language_folder, choice.folder / "LANGUAGE");
}

fs::path executable_folder() {
#ifdef _WIN32
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
    return fs::path(std::wstring(buffer, n)).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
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
