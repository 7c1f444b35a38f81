#include "app/program_folder.h"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace tessera {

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
    const char* home = std::getenv("TESSERA_HOME");
    if (home != nullptr && *home != '\0') return fs::path(home);
    return executable_folder();
}

}  // namespace tessera
