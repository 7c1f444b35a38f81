/*
 * Takes the project lock on POSIX: it opens or creates the lock file, then retries a non-blocking
 * flock every 20 ms until the lock holds or the wait is over.
 */
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_lock.h"

namespace tessera {

namespace {

constexpr std::chrono::milliseconds kRetryPause{20};

}  // namespace

ProjectLock::ProjectLock(const std::filesystem::path& project_folder, std::chrono::milliseconds wait) {
    // O_NOFOLLOW makes a symbolic link at the lock name fail the open; O_CLOEXEC keeps child
    // processes from inheriting the descriptor, and with it the lock.
    const std::filesystem::path file = project_folder / kProjectLockName;
    // Owner-only: the file holds nothing, and nobody else needs to open it.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        throw ProjectError(MessageText(kProjectLockFailed, {path_to_utf8(file), std::strerror(errno)}));
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // With the default 2000 ms wait, about a hundred attempts are made; an interrupted call is
        // retried at once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        // The descriptor is closed before throwing because a constructor that throws never reaches
        // the destructor.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            if (error != EWOULDBLOCK) {
                throw ProjectError(MessageText(kProjectLockFailed, {path_to_utf8(file), std::strerror(error)}));
            }
            throw ProjectError(MessageText(kProjectBusyMessage, {path_to_utf8(project_folder)}));
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    handle_ = fd;
}

ProjectLock::~ProjectLock() {
    // Closing the file releases the lock.
    ::close(static_cast<int>(handle_));
}

}  // namespace tessera
