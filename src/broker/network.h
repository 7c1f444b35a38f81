#pragma once

// Name resolution and TCP connection with a deadline (POSIX sockets).

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "broker/deadline.h"

namespace tessera::broker {

struct ResolvedAddress {
    std::string text;  // numeric form, "127.0.0.1" or "::1"
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The addresses of a host for TCP, or why there are none ("no such host", "timed out after
// 10 s waiting for the name server", ...).
struct Resolution {
    std::vector<ResolvedAddress> addresses;
    std::string error;
};

// Resolves with the system's resolver on a helper thread, so a silent name server cannot
// hold the test past its deadline.
Resolution resolve_host(const std::string& host, std::uint16_t port, const Deadline& deadline);

// The resolver the test uses; tests put a fake in its place.
using Resolver = std::function<Resolution(const std::string& host, std::uint16_t port, const Deadline& deadline)>;

// A resolution of a numeric address, without the resolver; nothing when host is not one.
bool numeric_address(const std::string& host, std::uint16_t port, ResolvedAddress& out);

// A connected socket, closed when the object goes away.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket();
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct TcpConnection {
    Socket socket;       // non-blocking, connected; invalid on failure
    std::string peer;    // the address that answered
    std::string error;   // "connection refused", "timed out after 10 s waiting for ...", ...
};

// Connects to the addresses in turn until one accepts, within the deadline.
TcpConnection connect_tcp(const std::vector<ResolvedAddress>& addresses, const Deadline& deadline);

// Waits until the socket is readable (or writable) or the deadline passes; false on time-out
// or cancellation.
bool wait_socket(int fd, bool for_write, const Deadline& deadline);

// "timed out after 10 s waiting for WHAT", or "cancelled" when the user stopped the test.
std::string deadline_text(const Deadline& deadline, const std::string& what);

// "10 s", "0.5 s".
std::string seconds_text(std::chrono::milliseconds duration);

}  // namespace tessera::broker
