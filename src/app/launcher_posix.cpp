// Start_Program's platform part on Linux and other POSIX systems: posix_spawn, waitpid.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/launcher.h"

extern char** environ;

namespace tessera {

namespace {

class PosixProcess final : public ProgramProcess {
public:
    explicit PosixProcess(pid_t pid) : pid_(pid) {}

    ~PosixProcess() override {
        if (reaped_) return;
        // Left running: wait for its end in the background so it does not stay a zombie.
        const pid_t pid = pid_;
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }

    std::optional<ProgramEnd> poll_end() override {
        if (reaped_) return end_;
        int status = 0;
        pid_t got;
        do {
            got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) return std::nullopt;
        reaped_ = true;
        if (got < 0) {
            // Someone else reaped it (a SIGCHLD handler set to ignore children): it has ended,
            // its status is lost.
            end_ = ProgramEnd{-1, 0};
        } else if (WIFSIGNALED(status)) {
            end_ = ProgramEnd{-1, WTERMSIG(status)};
        } else {
            end_ = ProgramEnd{WEXITSTATUS(status), 0};
        }
        return end_;
    }

private:
    pid_t pid_;
    bool reaped_ = false;
    ProgramEnd end_;
};

// The child starts with no blocked signals and the default action for the signals a GUI or
// a test harness may have changed.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    SpawnAttributes() {
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

}  // namespace

std::unique_ptr<ProgramProcess> start_process(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              bool /*hidden: no windows to hide here*/,
                                              std::string& reason) {
    std::string file = program.string();
    std::vector<std::string> texts;
    texts.reserve(arguments.size() + 1);
    texts.push_back(file);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    SpawnAttributes attributes;
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, file.c_str(), nullptr, &attributes.attr, argv.data(), environ);
    if (rc != 0) {
        reason = "cannot start \"" + file + "\": " + std::strerror(rc);
        return nullptr;
    }
    return std::make_unique<PosixProcess>(pid);
}

}  // namespace tessera
