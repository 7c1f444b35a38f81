// Start_Program's platform part on Windows: CreateProcessW, and the process handle's own
// signalled state to see its end (an exit code of 259 is then just an exit code).

#include <windows.h>

#include "app/launcher.h"
#include "common/text.h"

namespace tessera {

namespace {

class WindowsProcess final : public ProgramProcess {
public:
    explicit WindowsProcess(HANDLE process) : process_(process) {}
    ~WindowsProcess() override { CloseHandle(process_); }  // never terminates the program

    std::optional<ProgramEnd> poll_end() override {
        // A zero timeout only looks; any result other than signalled, failures included, is read
        // as still running.
        if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        // An exit code that cannot be read is reported as -1.
        if (!GetExitCodeProcess(process_, &code)) return ProgramEnd{-1, 0};
        return ProgramEnd{static_cast<int>(code), 0};
    }

private:
    HANDLE process_;
};

// Quotes one argument so that the program's C runtime reads it back unchanged.
std::wstring quote_argument(const std::wstring& arg) {
    // Arguments without spaces, tabs, newlines, vertical tabs or quotes pass unchanged; an empty
    // one is still quoted so that it stays a separate argument.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes matter only before a quote: there they are doubled and one more escapes the
        // quote, so a\"b becomes "a\\\"b"; anywhere else they are kept as they were.
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

std::wstring to_wide(const std::string& utf8) {
    const std::u16string u16 = utf8_to_utf16(utf8);
    return std::wstring(u16.begin(), u16.end());
}

std::string system_message(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(buffer, buffer + n);
    LocalFree(buffer);
    return trim(utf16_to_utf8(text));
}

}  // namespace

std::unique_ptr<ProgramProcess> start_process(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              bool hidden, std::string& reason) {
    const std::wstring file = program.wstring();
    std::wstring command_line = quote_argument(file);
    // The program's own path goes first as a quoted word, since the C runtime reads argv[0] from
    // the command line as well.
    for (const std::string& a : arguments) command_line += L" " + quote_argument(to_wide(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    // The command line is passed as writable data because CreateProcessW may modify it; FALSE
    // keeps the caller's handles from being inherited.
    if (!CreateProcessW(file.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info)) {
        const DWORD error = GetLastError();
        const std::u16string name(file.begin(), file.end());
        reason = "cannot start \"" + utf16_to_utf8(name) + "\": " + system_message(error);
        return nullptr;
    }
    // Only the process handle is needed to watch for the end, so the thread handle is closed at
    // once.
    CloseHandle(info.hThread);
    return std::make_unique<WindowsProcess>(info.hProcess);
}

}  // namespace tessera
