#include "app/launcher.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/clock.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

#ifndef _WIN32
const fs::path kShell = "/bin/sh";

// Waits (in real time, generously) until a file appears.
bool appears_within(const fs::path& file, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(file);
}

TEST(StartProgram, ReturnsWhenTheProgramEndsAndReportsItsExitCode) {
    SteadyClock clock;
    int polls = 0;
    std::uint64_t last_elapsed = 0;
    const LaunchOutcome outcome = Start_Program(
        kShell, {"-c", "sleep 0.2; exit 3"}, false, clock,
        [&](std::uint64_t elapsed) {
            ++polls;
            EXPECT_GE(elapsed, last_elapsed);
            last_elapsed = elapsed;
        },
        60000);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::Ended);
    EXPECT_EQ(outcome.end.exit_code, 3);
    EXPECT_EQ(outcome.end.signal, 0);
    EXPECT_GE(outcome.elapsed_ms, 200u);
    // Looked at every 10 ms: far more than a handful of looks in 0.2 s.
    EXPECT_GE(polls, 5);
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
    testing::TempDir dir;
    const fs::path marker = dir / "still-alive";
    SteadyClock clock;
    const LaunchOutcome outcome = Start_Program(
        kShell, {"-c", "sleep 1; : > \"$0\"", marker.string()}, false, clock, {}, 300);
    EXPECT_EQ(outcome.state, LaunchOutcome::State::StillRunning);
    EXPECT_GE(outcome.elapsed_ms, 300u);
    EXPECT_FALSE(fs::exists(marker));
    // Not terminated: it goes on and finishes its work.
    EXPECT_TRUE(appears_within(marker, std::chrono::seconds(30)));
}

TEST(StartProgram, LooksEvery10MsAndGivesUpAfter150SecondsOfClockTime) {
    // Clock time only: the program runs for real, the 150 s pass on the test clock.
    testing::FakeClock clock;
    std::vector<std::uint64_t> looks;
    const LaunchOutcome outcome =
        Start_Program(kShell, {"-c", "sleep 5"}, false, clock,
                      [&](std::uint64_t elapsed) { looks.push_back(elapsed); });
    EXPECT_EQ(outcome.state, LaunchOutcome::State::StillRunning);
    EXPECT_EQ(outcome.elapsed_ms, 150000u);  // more than 149999 ms
    ASSERT_EQ(looks.size(), 15000u);
    EXPECT_EQ(looks[0], 0u);
    EXPECT_EQ(looks[1], 10u);
    EXPECT_EQ(looks.back(), 149990u);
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
