#include "app/launcher.h"

#include "common/clock.h"

namespace tessera {

LaunchOutcome Start_Program(const std::filesystem::path& program,
                            const std::vector<std::string>& arguments, bool hidden, Clock& clock,
                            const WaitPoll& poll, std::uint32_t limit_ms) {
    LaunchOutcome outcome;
    const std::uint64_t start = clock.now_ms();
    std::unique_ptr<ProgramProcess> process = start_process(program, arguments, hidden, outcome.reason);
    if (!process) {
        outcome.state = LaunchOutcome::State::NotStarted;
        outcome.elapsed_ms = clock.now_ms() - start;
        return outcome;
    }
    for (;;) {
        const std::uint64_t elapsed = clock.now_ms() - start;
        if (const std::optional<ProgramEnd> end = process->poll_end()) {
            outcome.state = LaunchOutcome::State::Ended;
            outcome.end = *end;
            outcome.elapsed_ms = elapsed;
            return outcome;
        }
        if (elapsed >= limit_ms) {
            outcome.state = LaunchOutcome::State::StillRunning;
            outcome.elapsed_ms = elapsed;
            return outcome;
        }
        if (poll) poll(elapsed);
        clock.sleep_ms(kProgramPollMs);
    }
}

}  // namespace tessera
