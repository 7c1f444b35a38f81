#pragma once

// Faults a test brings on a piece of code: the process dying at a chosen step, a disk that
// fills up halfway through a write (POSIX only).
#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "common/atomic_file.h"
#include "common/project_error.h"

namespace tessera::testing {

// Writes to regular files fail with EFBIG beyond this many bytes while the object lives,
// as on a full disk. Restores the limit and the signal's handling when it goes away.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        rlimit limit = old_limit_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        ::signal(SIGXFSZ, old_handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_limit_{};
    void (*old_handler_)(int) = SIG_DFL;
};

enum class StepOutcome { Died, Finished, Failed };

// Runs the operation in a child process that dies (as by kill -9: no destructor, no handler)
// the moment a commit of a StagedFileSet reaches the step. Finished when the operation ended
// without reaching it; Failed when it threw or the child ended otherwise.
inline StepOutcome run_until_commit_step(int step, const std::function<void()>& operation) {
    const pid_t child = ::fork();
    if (child == 0) {
        set_commit_step_hook([step](int reached) {
            if (reached == step) ::_exit(10);
        });
        try {
            operation();
        } catch (...) {
            ::_exit(12);
        }
        ::_exit(11);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return StepOutcome::Failed;
    switch (WEXITSTATUS(status)) {
        case 10: return StepOutcome::Died;
        case 11: return StepOutcome::Finished;
        default: return StepOutcome::Failed;
    }
}

// Makes commits of StagedFileSets fail at one step (as a file system that refuses a rename
// there) while the object lives.
class CommitFailureAt {
public:
    explicit CommitFailureAt(int step) {
        set_commit_step_hook([step](int reached) {
            if (reached == step) throw ProjectError(MessageText(kSystemWordsMessage, {"injected failure at step " + std::to_string(step)}));
        });
    }
    ~CommitFailureAt() { set_commit_step_hook(nullptr); }
    CommitFailureAt(const CommitFailureAt&) = delete;
    CommitFailureAt& operator=(const CommitFailureAt&) = delete;
};

}  // namespace tessera::testing

#endif  // !_WIN32
