#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/echo_client.h"

namespace tessera {

class Clock;

inline constexpr std::uint32_t kPingCheckMs = 5000;  // the check ends after this long
inline constexpr std::uint32_t kPingPauseMs = 10;    // pause after each request, events handled
inline constexpr int kPingAnswersNeeded = 2;

// ping_res of the update dialog.
enum PingRes : int { kPingNoOutcome = 0, kPingAnswered = 1, kPingNotAnswered = 2 };

struct PingCheck {
    bool answered = false;           // the check's result
    int ping_res = kPingNoOutcome;   // outcome of the last echo
    std::optional<EchoOutcome> failure;  // the failure that ended the check at once
    int requests = 0;                // echo requests sent (or tried)
};

// The reachability check of the update dialog. Sends echo requests to target one after the
// other, each followed by pauses of 10 ms (process_events runs in each) until an outcome is
// known or 400 ms have passed since the request; counts the answers; stops after the second
// answer or once more than 5000 ms have passed since the start. The last outcome wins:
// the device counts as found only when the last request was answered. A request that cannot
// be sent (an unusable address, no permission) ends the check at once, unanswered.
PingCheck Send_Ping(const std::string& target, EchoClient& echo, Clock& clock,
                    const std::function<void()>& process_events = {});

// What the update dialog shows after an unanswered check: message 1036 "Device Not Found!"
// when the last request went unanswered, otherwise message 1037 "Error!!! Check the Ip
// Address", with the reason of the failure that ended the check (empty when there is none).
struct CheckMessage {
    int index = 0;
    std::string reason;
};
CheckMessage failed_check_message(const PingCheck& check);

}  // namespace tessera
