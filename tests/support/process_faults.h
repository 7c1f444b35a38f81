#pragma once

// Faults a test brings on a piece of code: the process dying at a chosen step, a commit
// that fails at a step, a disk that fills up halfway through a write (POSIX only).

#include <functional>
#include <string>

#include "common/project_error.h"
#include "common/staged_file_set.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#else
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#endif

namespace tessera::testing {

#ifndef _WIN32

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

// What an operation under test hands to the StagedFileSet it commits.
using CommittingOperation = std::function<void(const CommitStepHook& step_hook)>;

// Runs the operation in a child process that dies (as by kill -9: no destructor, no handler)
// the moment the commit it is given the hook of reaches the step. Finished when the operation
// ended without reaching it; Failed when it threw or the child ended otherwise.
inline StepOutcome run_until_commit_step(int step, const CommittingOperation& operation) {
    const pid_t child = ::fork();
    if (child == 0) {
        const CommitStepHook die_there = [step](int reached) {
            if (reached == step) ::_exit(10);
        };
        try {
            operation(die_there);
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
#else
enum class StepOutcome { Died, Finished, Failed };

// Windows has no fork: the operation runs on a thread of its own that stops dead at the
// step, for good: no destructor, no handler and no later step of it ever runs, and every
// file it wrote is closed and flushed by then, so the disk holds what a process killed there
// leaves. The stopped thread is left behind, blocked, until the test program ends.
using CommittingOperation = std::function<void(const CommitStepHook& step_hook)>;

inline StepOutcome run_until_commit_step(int step, const CommittingOperation& operation) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        StepOutcome outcome = StepOutcome::Failed;
    };
    const auto shared = std::make_shared<Shared>();
    const auto report = [](const std::shared_ptr<Shared>& s, StepOutcome outcome) {
        const std::lock_guard<std::mutex> lock(s->mutex);
        s->done = true;
        s->outcome = outcome;
        s->changed.notify_all();
    };
    std::thread worker([shared, step, operation, report] {
        const CommitStepHook stop_there = [shared, step, report](int reached) {
            if (reached != step) return;
            report(shared, StepOutcome::Died);
            std::mutex never;
            std::unique_lock<std::mutex> lock(never);
            std::condition_variable forever;
            forever.wait(lock, [] { return false; });
        };
        StepOutcome outcome = StepOutcome::Finished;
        try {
            operation(stop_there);
        } catch (...) {
            outcome = StepOutcome::Failed;
        }
        report(shared, outcome);
    });
    worker.detach();
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->changed.wait(lock, [&] { return shared->done; });
    return shared->outcome;
}
#endif

// A commit step hook that makes the commit fail at one step, as a file system that refuses a
// rename there.
inline CommitStepHook failing_at_commit_step(int step) {
    return [step](int reached) {
        if (reached == step) throw ProjectError(MessageText(kSystemWordsMessage, {"injected failure at step " + std::to_string(step)}));
    };
}

}  // namespace tessera::testing
