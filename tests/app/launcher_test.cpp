#include "app/launcher.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#endif

#include <gtest/gtest.h>

#include "common/clock.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

#ifndef _WIN32
const fs::path kShell = "/bin/sh";

// Waits (in real time, generously: a safeguard, not a measurement) until a file appears.
bool appears_within(const fs::path& file, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return fs::exists(file);
}

// A program that runs until the test lets it go: it writes its process number beside the
// "go" file, waits for the go file, then does its last step. The test decides every moment,
// so nothing races the real clock, and it ends every program it starts.
class HeldProgram {
public:
    explicit HeldProgram(std::string last_step) : last_step_(std::move(last_step)) {}
    ~HeldProgram() {
        release();
        (void)has_ended();
    }
    std::vector<std::string> arguments() const {
        // The pid file appears complete (written, then renamed), so pid() never reads it half written.
        return {"-c",
                "echo $$ > \"$0.pid.tmp\" && mv \"$0.pid.tmp\" \"$0.pid\"; while [ ! -e \"$0\" ]; do sleep 0.01; done; " +
                    last_step_,
                go_.string()};
    }
    fs::path go_file() const { return go_; }
    pid_t pid() const {
        if (!appears_within(fs::path(go_.string() + ".pid"), std::chrono::seconds(30))) return -1;
        return static_cast<pid_t>(std::stol(testing::read_bytes(fs::path(go_.string() + ".pid"))));
    }
    void release() const {
        if (!fs::exists(go_)) testing::write_bytes(go_, "");
    }
    // Waits until the released program has ended without reaping it, so the launcher still
    // sees its end.
    bool end_without_reaping() const {
        const pid_t p = pid();
        release();
        siginfo_t info{};
        return p > 0 && ::waitid(P_PID, static_cast<id_t>(p), &info, WEXITED | WNOWAIT) == 0;
    }
    // Whether the program is gone (reaped by the launcher), waiting for it generously.
    bool has_ended() const {
        const pid_t p = pid();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (p > 0 && ::kill(p, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return p <= 0 || ::kill(p, 0) != 0;
    }

private:
    testing::TempDir dir_;
    fs::path go_ = dir_ / "go";
    std::string last_step_;
};

TEST(StartProgram, ReturnsWhenTheProgramEndsAndReportsItsExitCode) {
    HeldProgram program("exit 3");
    testing::FakeClock clock;
    std::vector<std::uint64_t> looks;
    const LaunchOutcome outcome = Start_Program(
        kShell, program.arguments(), false, clock,
        [&](std::uint64_t elapsed) {
            looks.push_back(elapsed);
            if (elapsed == 50) {
                ASSERT_TRUE(program.end_without_reaping());
            }
        },
        60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.exit_code, 3);
    EXPECT_EQ(outcome.end.signal, 0);
    // Looked at every 10 ms; the end is seen at the first look after it.
    EXPECT_EQ(looks, (std::vector<std::uint64_t>{0, 10, 20, 30, 40, 50}));
    EXPECT_EQ(outcome.elapsed_ms, 60u);
}

TEST(StartProgram, PassesArgumentsUnchangedWithoutAShell) {
    testing::TempDir dir;
    const fs::path out = dir / "args.txt";
    SteadyClock clock;
    // Blanks, quotes and shell characters reach the program as they are.
    const LaunchOutcome outcome =
        Start_Program(kShell, {"-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b", "$HOME", "'q\""},
                      true, clock, {}, 60000);
    ASSERT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.exit_code, 0);
    EXPECT_EQ(testing::read_bytes(out), "a b|$HOME|'q\"|");
}

TEST(StartProgram, AnEndBySignalIsAnEnd) {
    SteadyClock clock;
    const LaunchOutcome outcome = Start_Program(kShell, {"-c", "kill -9 $$"}, false, clock, {}, 60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.signal, 9);
}

TEST(StartProgram, AnExitCodeThatLooksLikeRunningIsStillAnEnd) {
    // 259 is what Windows reports for a running process; POSIX keeps 8 bits of it.
    SteadyClock clock;
    const LaunchOutcome outcome = Start_Program(kShell, {"-c", "exit 259"}, false, clock, {}, 60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.exit_code, 259 & 0xFF);
}

TEST(StartProgram, ReturnsAtTheLimitAndLeavesTheProgramRunning) {
    HeldProgram program("touch \"$0.done\"");
    testing::FakeClock clock;
    const LaunchOutcome outcome = Start_Program(kShell, program.arguments(), false, clock, {}, 300);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::StillRunning);
    EXPECT_EQ(outcome.elapsed_ms, 300u);
    // Not terminated: let go, it finishes its work and ends.
    ASSERT_GT(program.pid(), 0);
    program.release();
    EXPECT_TRUE(appears_within(fs::path(program.go_file().string() + ".done"), std::chrono::seconds(30)));
    EXPECT_TRUE(program.has_ended());
}

TEST(StartProgram, LooksEvery10MsAndGivesUpAfter150SecondsOfClockTime) {
    // Clock time only: the program runs for real, the 150 s pass on the test clock.
    HeldProgram program("exit 0");
    testing::FakeClock clock;
    std::vector<std::uint64_t> looks;
    const LaunchOutcome outcome =
        Start_Program(kShell, program.arguments(), false, clock,
                      [&](std::uint64_t elapsed) { looks.push_back(elapsed); });
    EXPECT_EQ(outcome.state, LaunchOutcome::State::StillRunning);
    EXPECT_EQ(outcome.elapsed_ms, 150000u);  // more than 149999 ms
    ASSERT_EQ(looks.size(), 15000u);
    EXPECT_EQ(looks[0], 0u);
    EXPECT_EQ(looks[1], 10u);
    EXPECT_EQ(looks.back(), 149990u);
    program.release();
    EXPECT_TRUE(program.has_ended());
}

class FailingStart : public ::testing::TestWithParam<const char*> {};

TEST_P(FailingStart, ReturnsAtOnceWithTheReason) {
    testing::TempDir dir;
    const std::string kind = GetParam();
    fs::path program = dir / "missing-program";
    if (kind == "not executable") {
        program = dir / "plain.txt";
        testing::write_bytes(program, "#!/bin/sh\nexit 0\n");
        fs::permissions(program, fs::perms::owner_read | fs::perms::owner_write);
    } else if (kind == "folder") {
        program = dir.path();
    }
    SteadyClock clock;
    int polls = 0;
    const LaunchOutcome outcome =
        Start_Program(program, {}, false, clock, [&](std::uint64_t) { ++polls; }, 60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::NotStarted);
    EXPECT_EQ(polls, 0);
    EXPECT_NE(outcome.reason.find(program.string()), std::string::npos) << outcome.reason;
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingStart,
                         ::testing::Values("missing", "not executable", "folder"));
#endif

}  // namespace
}  // namespace tessera
