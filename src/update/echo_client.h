#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessera {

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
    std::string reason;              // NotPermitted, Failed: the system's reason in plain words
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
