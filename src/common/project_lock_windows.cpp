/*
 * Takes the project lock on Windows: it opens or creates the lock file, then retries a
 * non-blocking exclusive LockFileEx over the whole file every 20 ms until it holds or the wait
 * ends; closing the handle in the destructor releases it.
 */
#include <windows.h>

#include <string>
#include <thread>

#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_lock.h"

namespace tessera {

namespace {

constexpr std::chrono::milliseconds kRetryPause{20};

std::string system_words(DWORD error) {
    char* buffer = nullptr;
    // The system allocates the buffer, which must be returned through LocalFree; a code that has
    // no text is shown as its decimal number.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string words = length > 0 && buffer != nullptr ? std::string(buffer, length) : std::to_string(error);
    if (buffer != nullptr) LocalFree(buffer);
    while (!words.empty() && (words.back() == '\r' || words.back() == '\n' || words.back() == ' ')) words.pop_back();
    // System texts end with a line break, which is stripped so the reason fits inside a sentence.
    return words;
}

}  // namespace

ProjectLock::ProjectLock(const std::filesystem::path& project_folder, std::chrono::milliseconds wait) {
    const std::filesystem::path file = project_folder / kProjectLockName;
    // Every sharing mode is allowed, so other programs can still open the file; exclusion comes
    // only from the byte-range lock. OPEN_ALWAYS creates the file when it is missing.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        throw ProjectError(MessageText(kProjectLockFailed, {path_to_utf8(file), system_words(GetLastError())}));
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED whole_file{};
        // The zeroed OVERLAPPED puts the range at offset 0, and MAXDWORD in both halves gives the
        // greatest length, so the lock covers the file whatever its size, even when it is empty.
        if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                       &whole_file)) {
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
            CloseHandle(handle);
            if (error != ERROR_LOCK_VIOLATION) {
                throw ProjectError(MessageText(kProjectLockFailed, {path_to_utf8(file), system_words(error)}));
            }
            throw ProjectError(MessageText(kProjectBusyMessage, {path_to_utf8(project_folder)}));
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

ProjectLock::~ProjectLock() {
    // Closing the handle releases the lock.
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace tessera
