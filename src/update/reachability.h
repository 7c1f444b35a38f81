#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "messages/message_text.h"
#include "update/echo_client.h"

namespace tessera {

class Clock;

inline constexpr std::uint32_t kPingCheckMs = 5000;  // the check ends after this long
inline constexpr std::uint32_t kPingPauseMs = 10;    // pause after each request
inline constexpr int kPingAnswersNeeded = 2;

// ping_res of the update dialog.
enum PingRes : int { kPingNoOutcome = 0, kPingAnswered = 1, kPingNotAnswered = 2 };

struct PingCheck {
    bool answered = false;           // the check's result
    PingRes ping_res = kPingNoOutcome;  // outcome of the last echo
    std::optional<EchoOutcome> failure;  // the failure that ended the check at once
    int requests = 0;                // echo requests sent (or tried)
};

// The reachability check of the update dialog. Sends echo requests to target one after the
// other, each followed by pauses of 10 ms until an outcome is
// known or 400 ms have passed since the request; counts the answers; stops after the second
// answer or once more than 5000 ms have passed since the start. The last outcome wins:
// the device counts as found only when the last request was answered. A request that cannot
// be sent (an unusable address, no permission) ends the check at once, unanswered.
// Blocks the calling thread for up to about 5.4 s: the update dialog runs it on a worker.
PingCheck Send_Ping(const std::string& target, EchoClient& echo, Clock& clock);

// What the update dialog shows after an unanswered check: a warning with message 1036
// "Device Not Found!" when the last request went unanswered, otherwise an error with message
// 1037 "Error!!! Check the Ip Address" and, under it, the reason of the failure that ended the
// check (empty when there is none).
inline constexpr int kCheckingDevice = 1038;  // "Checking whether the device at %1 answers (up to %2 s)..."

struct CheckMessage {
    enum class Severity { Warning, Error };
    Severity severity = Severity::Error;
    int index = 0;
    MessageRef reason;
    // The box's text: the message, then the reason on its own line.
    MessageText text() const;
};
CheckMessage failed_check_message(const PingCheck& check);

}  // namespace tessera
