/*
 * Watches a started program by polling instead of blocking. ProgramRun starts the process when it
 * is built and records the start time from the injected Clock. Each poll then reports a failed
 * start, an ended process or the time limit reached, and nothing otherwise. Start_Program drives
 * one ProgramRun in a loop, calling the caller's hook and sleeping kProgramPollMs between looks.
 */
#include "app/launcher.h"

#include "common/clock.h"

namespace tessera {

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       bool hidden, Clock& clock, std::uint32_t limit_ms)
    : clock_(clock), limit_ms_(limit_ms), start_ms_(clock.now_ms()),
      process_(start_process(program, arguments, hidden, reason_)) {}

ProgramRun::~ProgramRun() = default;

std::uint64_t ProgramRun::elapsed_ms() const { return clock_.now_ms() - start_ms_; }

std::optional<LaunchOutcome> ProgramRun::poll() {
    LaunchOutcome outcome;
    outcome.elapsed_ms = elapsed_ms();
    if (!process_) {
        outcome.state = LaunchOutcome::State::NotStarted;
        outcome.reason = reason_;
        return outcome;
    }
    if (const std::optional<ProgramEnd> end = process_->poll_end()) {
        outcome.state = LaunchOutcome::State::Ended;
        outcome.end = *end;
        return outcome;
    }
    // The limit is checked only after the end, so a program that has ended by the look that
    // reaches the limit is reported as Ended.
    if (outcome.elapsed_ms >= limit_ms_) {
        outcome.state = LaunchOutcome::State::StillRunning;
        return outcome;
    }
    return std::nullopt;
}

LaunchOutcome Start_Program(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments, bool hidden, Clock& clock,
                            const WaitPoll& poll, std::uint32_t limit_ms) {
    ProgramRun run(program, arguments, hidden, clock, limit_ms);
    for (;;) {
        if (std::optional<LaunchOutcome> outcome = run.poll()) return *outcome;
        if (poll) poll(run.elapsed_ms());
        clock.sleep_ms(kProgramPollMs);
    }
}

}  // namespace tessera
