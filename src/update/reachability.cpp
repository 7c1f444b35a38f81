/*
 * Runs the update dialog's reachability check as a loop of echo requests timed by the given Clock,
 * and turns a failed check into the message the dialog shows. Send_Ping keeps the latest outcome
 * in ping_res. failed_check_message reads that field and any stored failure to choose between a
 * warning and an error.
 */
#include "update/reachability.h"

#include "common/clock.h"

namespace tessera {

PingCheck Send_Ping(const std::string& target, EchoClient& echo, Clock& clock) {
    PingCheck check;
    const std::uint64_t start = clock.now_ms();
    int answers = 0;
    for (;;) {
        // The request is counted before it is sent, so a request that fails to send is counted
        // too.
        ++check.requests;
        const EchoOutcome outcome = echo.echo(target);
        if (outcome.status == EchoOutcome::Status::Failed ||
            outcome.status == EchoOutcome::Status::NotPermitted) {
            check.failure = outcome;
            check.answered = false;
            return check;
        }
        // PingReply: an answer is a reply that carried bytes.
        check.ping_res = outcome.status == EchoOutcome::Status::Reply && outcome.bytes_received > 0
                             ? kPingAnswered
                             : kPingNotAnswered;
        // The echo has its outcome already: one pause before the next request.
        clock.sleep_ms(kPingPauseMs);
        if (check.ping_res == kPingAnswered) ++answers;
        // Answers add up over the whole check, but the result follows only the last echo. For
        // example, answered, silent, answered stops at two answers and counts as found, while a
        // silent last echo once 5000 ms have passed counts as not found.
        if (answers >= kPingAnswersNeeded || clock.now_ms() - start > kPingCheckMs) break;
    }
    check.answered = check.ping_res == kPingAnswered;
    return check;
}

CheckMessage failed_check_message(const PingCheck& check) {
    CheckMessage message;
    // When a failure ended the check, ping_res still holds the echo before it. If that echo went
    // unanswered, the result is the warning, carrying the failure's reason.
    const bool silent = check.ping_res == kPingNotAnswered;
    message.severity = silent ? CheckMessage::Severity::Warning : CheckMessage::Severity::Error;
    message.index = silent ? 1036 : 1037;
    if (check.failure) message.reason = check.failure->reason;
    return message;
}

MessageText CheckMessage::text() const {
    MessageText text(index);
    // The reason follows on its own line, joined as literal text.
    if (!reason.empty()) text += MessageText(words_as_they_stand("\n")) + MessageText(reason);
    return text;
}

}  // namespace tessera
