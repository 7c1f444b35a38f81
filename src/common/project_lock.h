#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace tessera {

// An advisory lock on a project folder, held for one read-modify-write of its files (an
// import into the topic file, the topic editor's or the settings dialog's save, a build of
// the device images), so that two programs changing the same project one after the other
// never lose what the first wrote.
//
// The lock is the lock file in the project folder (kProjectLockName) locked with the system's
// advisory lock (flock on POSIX, LockFileEx on Windows); the system releases it when the
// holder ends, however it ends, so a killed program never leaves the project locked. The file
// itself stays and holds nothing.
//
// Taking it waits up to `wait` for another holder, then throws ProjectError "the project is
// being changed by another program" (kProjectBusyMessage) naming the folder. A lock file that
// cannot be created or opened throws ProjectError naming it and the system's reason. Only one
// holder at a time, in this process too: never take it twice on one folder.
class ProjectLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{2000};

    explicit ProjectLock(const std::filesystem::path& project_folder,
                         std::chrono::milliseconds wait = kDefaultWait);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

private:
    // The open lock file: a file descriptor on POSIX, a HANDLE on Windows.
    std::intptr_t handle_;
};

inline constexpr const char* kProjectLockName = ".tessera-project.lock";

inline constexpr int kProjectBusyMessage = 1340;    // "%1": the project folder
inline constexpr int kProjectLockFailed = 1341;     // "%1": the lock file, %2: the system's reason

}  // namespace tessera
