/*
 * Tests ProjectLock, which holds a lock file in a project folder for its lifetime. A second lock
 * waits up to a given time and then throws a ProjectError naming the project, and the lock is
 * freed when its holder is destroyed or its process dies.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "common/project_error.h"
#include "common/project_lock.h"
#include "support/temp_dir.h"

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Returns the error of a second lock taken with the given wait, or an empty string if it was
// taken, in which case it is released at once on leaving the try.
std::string busy_error(const fs::path& folder, std::chrono::milliseconds wait) {
    try {
        ProjectLock second(folder, wait);
    } catch (const ProjectError& e) {
        return e.what();
    }
    return "";
}

TEST(ProjectLock, ASecondWriterFailsClearlyWhileTheFirstHoldsItAndGetsItAfterwards) {
    TempDir project;
    {
        ProjectLock first(project.path());
        EXPECT_EQ(busy_error(project.path(), 0ms),
                  "The project \"" + project.path().string() +
                      "\" is being changed by another program; try again when it has finished");
        EXPECT_EQ(busy_error(project.path(), 60ms).empty(), false) << "a short wait is not enough either";
    }
    // Once released, the lock can be taken again, and the lock file stays in the folder.
    EXPECT_EQ(busy_error(project.path(), 0ms), "");
    EXPECT_TRUE(fs::is_regular_file(project / kProjectLockName));
}

TEST(ProjectLock, AWaitingWriterTakesItWhenTheHolderLetsGo) {
    TempDir project;
    std::optional<ProjectLock> first(std::in_place, project.path());
    std::string second_error = "not run";
    // Whether the thread starts before or after the reset, its 20 s wait ends once the first lock
    // is gone, so the result does not depend on timing.
    std::thread second([&] { second_error = busy_error(project.path(), 20s); });
    first.reset();
    second.join();
    EXPECT_EQ(second_error, "");
}

TEST(ProjectLock, AFolderThatCannotHoldTheLockFileIsNamed) {
    TempDir project;
    try {
        ProjectLock lock(project / "missing");
        FAIL() << "expected a ProjectError";
    } catch (const ProjectError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find((project / "missing" / kProjectLockName).string()), std::string::npos) << text;
    }
}

#ifndef _WIN32
TEST(ProjectLock, AKilledHolderLeavesTheProjectUnlocked) {
    TempDir project;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child writes its byte only after taking the lock, so the parent's read proves the lock
    // is held. If locking fails, the child exits, the read returns 0 and the assert fails. waitpid
    // ensures the child is gone before the last check.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        try {
            ProjectLock lock(project.path());
            const char byte = 'L';
            (void)!::write(ready[1], &byte, 1);
            for (;;) ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    EXPECT_NE(busy_error(project.path(), 0ms), "");
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(busy_error(project.path(), 0ms), "");
}
#endif

}  // namespace
}  // namespace tessera
