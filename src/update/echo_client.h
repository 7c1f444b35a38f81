#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "messages/message_ref.h"

namespace tessera {

// The reasons an echo request fails, as messages of the table.
namespace echo_message {
inline constexpr int kNotAnAddress = 1045;        // "\"%1\" is not an IPv4 address"
inline constexpr int kNotPermitted = 1046;        // ping socket refused, raw socket needs rights
inline constexpr int kNoSocket = 1047;            // "no ICMP socket can be opened: %1"
inline constexpr int kCannotSend = 1048;          // "the echo request to %1 cannot be sent: %2"
inline constexpr int kWaitFailed = 1049;          // "waiting for the reply failed: %1"
inline constexpr int kNoIcmpHelper = 1050;        // "the system's ICMP helper cannot be opened"
inline constexpr int kCannotSendCode = 1051;      // "... cannot be sent (error %2)"
}  // namespace echo_message

// One ICMP echo request and what became of it.
struct EchoOutcome {
    enum class Status {
        Reply,         // an echo reply to this request arrived
        NoAnswer,      // nothing arrived within the receive time-out
        NotPermitted,  // the system allows this program no ICMP socket
        Failed,        // the request could not be sent (an unusable address, no route, ...)
    };
    Status status = Status::NoAnswer;
    std::size_t bytes_received = 0;  // ICMP bytes of the reply (header and data)
    MessageRef reason;               // NotPermitted, Failed: why, as a message of the table
};

inline constexpr std::size_t kEchoPayloadBytes = 1024;
inline constexpr std::uint32_t kEchoTimeoutMs = 400;

// Sends one echo request to an IPv4 address and waits for its reply, at most the receive
// time-out. Replies are matched to the request; anything else that arrives is skipped.
class EchoClient {
public:
    virtual ~EchoClient() = default;
    virtual EchoOutcome echo(const std::string& host) = 0;
};

// The system's echo client: 1024 bytes of payload, 400 ms receive time-out, numeric IPv4
// addresses only (nothing is ever looked up by name). On Linux it opens the unprivileged
// ping socket first (allowed by net.ipv4.ping_group_range) and a raw socket (root or
// CAP_NET_RAW) when that is refused.
std::unique_ptr<EchoClient> make_system_echo_client();

}  // namespace tessera
