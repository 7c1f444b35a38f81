#include "update/reachability.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lang/message_table.h"
#include "support/fake_clock.h"

namespace tessera {
namespace {

using S = EchoOutcome::Status;

// One scripted echo: what it reports and how long (test time) it takes.
struct Step {
    S status;
    std::uint64_t takes_ms;
};

// Plays a script; the last step repeats forever. Records when each request was sent.
class ScriptedEcho final : public EchoClient {
public:
    ScriptedEcho(testing::FakeClock& clock, std::vector<Step> script)
        : clock_(clock), script_(script.begin(), script.end()) {}

    EchoOutcome echo(const std::string& host) override {
        hosts.push_back(host);
        sent_at.push_back(clock_.now_ms());
        const Step step = script_.front();
        if (script_.size() > 1) script_.pop_front();
        clock_.advance(step.takes_ms);
        EchoOutcome o;
        o.status = step.status;
        o.bytes_received = step.status == S::Reply ? 1032 : 0;
        if (step.status == S::NotPermitted) o.reason = {echo_message::kNotPermitted, {}};
        if (step.status == S::Failed) o.reason = {echo_message::kNotAnAddress, {"10.0.0.x"}};
        return o;
    }

    std::vector<std::string> hosts;
    std::vector<std::uint64_t> sent_at;

private:
    testing::FakeClock& clock_;
    std::deque<Step> script_;
};

constexpr std::uint64_t kStart = 1'000'000;

struct CheckRun {
    PingCheck check;
    std::uint64_t took_ms;
    std::vector<std::uint64_t> sent_at;  // relative to the start
};

CheckRun run(std::vector<Step> script, std::uint64_t clock_start = kStart) {
    testing::FakeClock clock(clock_start);
    ScriptedEcho echo(clock, std::move(script));
    CheckRun r;
    r.check = Send_Ping("192.0.2.1", echo, clock);
    r.took_ms = clock.now_ms() - clock_start;
    for (std::uint64_t t : echo.sent_at) r.sent_at.push_back(t - clock_start);
    for (const std::string& h : echo.hosts) EXPECT_EQ(h, "192.0.2.1");
    return r;
}

TEST(SendPing, ADeviceThatAnswersEveryEchoIsFoundAfterTwoAnswers) {
    const CheckRun r = run({{S::Reply, 1}});
    EXPECT_TRUE(r.check.answered);
    EXPECT_EQ(r.check.ping_res, kPingAnswered);
    EXPECT_EQ(r.check.requests, 2);
    // Each request is followed by one 10 ms pause.
    EXPECT_EQ(r.sent_at, (std::vector<std::uint64_t>{0, 11}));
    EXPECT_EQ(r.took_ms, 22u);
}

TEST(SendPing, ADeviceThatNeverAnswersIsAskedForFiveSeconds) {
    const CheckRun r = run({{S::NoAnswer, 400}});
    EXPECT_FALSE(r.check.answered);
    EXPECT_EQ(r.check.ping_res, kPingNotAnswered);
    // 400 ms time-out + 10 ms pause per request; the check stops once more than 5000 ms
    // have passed: after the 13th request (13 x 410 = 5330 ms; 12 x 410 = 4920 ms is not yet more).
    EXPECT_EQ(r.check.requests, 13);
    EXPECT_EQ(r.took_ms, 5330u);
    EXPECT_EQ(failed_check_message(r.check).index, 1036);
    EXPECT_TRUE(failed_check_message(r.check).reason.empty());
    EXPECT_EQ(failed_check_message(r.check).severity, CheckMessage::Severity::Warning);
}

TEST(SendPing, TheLastOutcomeWins) {
    // Answers the first echo only: the later silence overwrites it; requests go on to the end.
    CheckRun r = run({{S::Reply, 5}, {S::NoAnswer, 400}});
    EXPECT_FALSE(r.check.answered);
    EXPECT_EQ(r.check.ping_res, kPingNotAnswered);
    EXPECT_GT(r.took_ms, 5000u);
    EXPECT_EQ(failed_check_message(r.check).index, 1036);

    // Silence first, then an answer at the very end: the second answer ends the check.
    r = run({{S::NoAnswer, 400}, {S::Reply, 5}, {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::Reply, 5}});
    EXPECT_TRUE(r.check.answered);
    EXPECT_EQ(r.check.requests, 5);

    // An answer, twelve silent requests, another answer before the limit: the second
    // answer ends the check, found.
    r = run({{S::Reply, 5}, {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::NoAnswer, 400},
             {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::NoAnswer, 400},
             {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::NoAnswer, 400}, {S::NoAnswer, 400},
             {S::NoAnswer, 400}, {S::Reply, 5}});
    EXPECT_TRUE(r.check.answered);
    EXPECT_EQ(r.check.requests, 14);
}

TEST(SendPing, ASingleAnswerAtTheDeadlineCountsWhenItIsTheLastOutcome) {
    // Silence for 12 requests (4920 ms), then one answer that takes 100 ms: 5030 ms > 5000,
    // the check ends with that answer as its last outcome.
    std::vector<Step> script(12, Step{S::NoAnswer, 400});
    script.push_back({S::Reply, 100});
    script.push_back({S::NoAnswer, 400});
    const CheckRun r = run(script);
    EXPECT_TRUE(r.check.answered);
    EXPECT_EQ(r.check.requests, 13);
    EXPECT_EQ(r.took_ms, 4920u + 110u);
}

TEST(SendPing, SlowAnswersStillCountAsAnswers) {
    const CheckRun r = run({{S::Reply, 399}});
    EXPECT_TRUE(r.check.answered);
    EXPECT_EQ(r.check.requests, 2);
    EXPECT_EQ(r.took_ms, 2u * 409u);
}

TEST(SendPing, AnErrorEndsTheCheckAtOnce) {
    struct Case {
        std::vector<Step> script;
        int requests;
        int ping_res;
        int message;
        CheckMessage::Severity severity;
        const char* reason;
    };
    using enum CheckMessage::Severity;
    const Case cases[] = {
        {{{S::Failed, 0}}, 1, kPingNoOutcome, 1037, Error, "\"10.0.0.x\" is not an IPv4 address"},
        {{{S::NotPermitted, 0}}, 1, kPingNoOutcome, 1037, Error, "ICMP echo is not permitted for this program"},
        // ping_res keeps the outcome before the error.
        {{{S::Reply, 1}, {S::Failed, 0}}, 2, kPingAnswered, 1037, Error, "\"10.0.0.x\" is not an IPv4 address"},
        {{{S::NoAnswer, 400}, {S::Failed, 0}}, 2, kPingNotAnswered, 1036, Warning,
         "\"10.0.0.x\" is not an IPv4 address"},
    };
    for (const Case& c : cases) {
        const CheckRun r = run(c.script);
        EXPECT_FALSE(r.check.answered);
        EXPECT_EQ(r.check.requests, c.requests);
        EXPECT_EQ(r.check.ping_res, c.ping_res);
        ASSERT_TRUE(r.check.failure);
        EXPECT_EQ(failed_check_message(r.check).index, c.message);
        const CheckMessage message = failed_check_message(r.check);
        EXPECT_EQ(message.severity, c.severity);
        EXPECT_EQ(message.reason.english().rfind(c.reason, 0), 0u) << message.reason.english();
        // The box shows the message, then the reason, both in the user's language.
        MessageTable messages;
        messages.Default_Messages();
        messages.apply_language_text("STR1036 =Nicht gefunden\nSTR1037 =Adresse falsch\nSTR1045 =\"%1\" ist keine Adresse\n");
        const std::string text = messages.text(message.text());
        EXPECT_EQ(text.substr(0, text.find('\n')), c.message == 1036 ? "Nicht gefunden" : "Adresse falsch");
        if (c.reason[0] == '"') {
            EXPECT_EQ(text.substr(text.find('\n') + 1), "\"10.0.0.x\" ist keine Adresse");
        }
    }
}

TEST(SendPing, AReplyWithoutBytesIsNoAnswer) {
    testing::FakeClock clock;
    struct Empty final : EchoClient {
        EchoOutcome echo(const std::string&) override { return {S::Reply, 0, {}}; }
    } echo;
    const PingCheck check = Send_Ping("127.0.0.1", echo, clock);
    EXPECT_FALSE(check.answered);
    EXPECT_EQ(check.ping_res, kPingNotAnswered);
}

}  // namespace
}  // namespace tessera
