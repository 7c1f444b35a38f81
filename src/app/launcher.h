#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessera {

class Clock;

// How long Start_Program waits for the program it started, and how often it looks.
inline constexpr std::uint32_t kProgramTimeLimitMs = 150000;
inline constexpr std::uint32_t kProgramPollMs = 10;

// The way a program ended: its exit code, or (POSIX only) the signal that ended it.
struct ProgramEnd {
    int exit_code = 0;
    int signal = 0;  // 0: it exited by itself with exit_code
};

// What Start_Program saw.
struct LaunchOutcome {
    enum class State { NotStarted, Ended, StillRunning };
    State state = State::NotStarted;
    ProgramEnd end;              // when Ended
    std::string reason;          // when NotStarted: the system's reason
    std::uint64_t elapsed_ms = 0;  // from the start to the return
};

// One started program as the platform sees it. Destroying the object never ends the program;
// a program still running is left running (and, on POSIX, reaped in the background when it
// ends, so it leaves no zombie).
class ProgramProcess {
public:
    virtual ~ProgramProcess() = default;
    // How the program ended, once it has; nothing while it runs. Never blocks. The end is
    // the process's real end, not an exit code that happens to look like "still running".
    virtual std::optional<ProgramEnd> poll_end() = 0;
};

// Starts a program directly, without a shell: program is the full path of the program file,
// arguments are passed one by one exactly as given (no splitting, no quoting rules beyond
// the platform's own), the working folder is the caller's. hidden asks for no window where
// the platform has windows (Windows: SW_HIDE, otherwise SW_SHOWNORMAL). Returns nullptr and
// sets reason when the program cannot be started.
std::unique_ptr<ProgramProcess> start_process(const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments,
                                              bool hidden, std::string& reason);

// Called between two looks at a waiting program, with the milliseconds since its start; the
// GUI uses it to keep its windows painted while user input stays blocked.
using WaitPoll = std::function<void(std::uint64_t elapsed_ms)>;

// A started program watched step by step: each look (poll) says whether it has ended or the
// limit has passed, and never blocks. The update dialog looks every 10 ms from a timer;
// Start_Program loops over it.
class ProgramRun {
public:
    // Starts the program (see start_process); the time counts from here.
    ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               bool hidden, Clock& clock, std::uint32_t limit_ms = kProgramTimeLimitMs);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The outcome once there is one: not started, ended, or still running at the limit (then
    // left running, never terminated). Nothing while the program runs within the limit.
    std::optional<LaunchOutcome> poll();
    std::uint64_t elapsed_ms() const;
    std::uint32_t limit_ms() const { return limit_ms_; }

private:
    Clock& clock_;
    std::uint32_t limit_ms_;
    std::uint64_t start_ms_;
    std::string reason_;  // before process_: starting the process fills it
    std::unique_ptr<ProgramProcess> process_;
};

// Starts the program with the arguments (window hidden when hidden is true) and waits
// until it has ended, looking every 10 ms, or until limit_ms have passed. A program that
// cannot be started returns at once; a program that outlives the limit is left running,
// never terminated.
LaunchOutcome Start_Program(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments, bool hidden, Clock& clock,
                            const WaitPoll& poll = {},
                            std::uint32_t limit_ms = kProgramTimeLimitMs);

}  // namespace tessera
