/*
 * Turns a host name into addresses and opens a TCP connection, each bounded by a Deadline, and
 * words the failures for the report. resolve_host answers a numeric address at once and otherwise
 * runs the blocking getaddrinfo on a detached thread, waiting on a shared PendingLookup.
 * connect_tcp then tries the resulting addresses in order with non-blocking sockets, using
 * wait_socket to wait for each connect to finish. deadline_text and seconds_text give the time-out
 * wording used here and by the other steps.
 */
#include "broker/network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace tessera::broker {

std::string seconds_text(std::chrono::milliseconds duration) {
    const long long ms = duration.count();
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    // Adding 1000 before cutting off the first digit pads the milliseconds to three digits, and
    // the loop below drops trailing zeros: 1500 ms gives "1.500", trimmed to "1.5 s"; 50 ms gives
    // "0.050", trimmed to "0.05 s"; 2000 ms already left through the line above as "2 s".
    std::string text = std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1);
    while (text.back() == '0') text.pop_back();
    return text + " s";
}

// Cancellation is checked first, so a stopped test reads "cancelled" even when the limit has also
// passed.
std::string deadline_text(const Deadline& deadline, const std::string& what) {
    if (deadline.cancelled()) return "cancelled";
    return "timed out after " + seconds_text(deadline.limit()) + " waiting for " + what;
}

namespace {

// Only IPv4 and IPv6 are written into the buffer; for any other family it stays zeroed and the
// text is empty.
std::string address_text(const sockaddr* address) {
    char buffer[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, buffer, sizeof buffer);
    } else if (address->sa_family == AF_INET6) {
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, buffer, sizeof buffer);
    }
    return buffer;
}

// Gives its own wording for the common getaddrinfo failures. EAI_NODATA is not defined on every
// system, hence the guard, and any other code falls back to the library's text.
std::string resolver_error(int code) {
    switch (code) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        case EAI_NODATA:
#endif
            return "no such host";
        case EAI_AGAIN:
            return "the name server did not answer (temporary failure in name resolution)";
        case EAI_FAIL:
            return "the name server failed";
        default:
            return ::gai_strerror(code);
    }
}

// What the helper thread hands back; shared so that a thread still waiting for the name server
// after the deadline writes into memory that is still alive.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    Resolution result;
};

Resolution lookup(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // AI_ADDRCONFIG leaves out address families the machine has no configured address for, so no
    // IPv6 address is offered on a host without IPv6.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    Resolution result;
    const int code = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (code != 0) {
        // With EAI_SYSTEM the actual cause is in errno, not in the returned code.
        result.error = code == EAI_SYSTEM ? std::string(std::strerror(errno)) : resolver_error(code);
        return result;
    }
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        // An entry longer than sockaddr_storage would overrun the memcpy below, so it is skipped.
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        ResolvedAddress address;
        std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.text = address_text(entry->ai_addr);
        result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    // A successful lookup whose entries were all skipped still gets a reason, so every result of
    // lookup without addresses carries an error.
    if (result.addresses.empty()) result.error = "the host name has no address";
    return result;
}

}  // namespace

// Tries IPv4 first, then IPv6. The storage starts zero-filled, so the fields not set here are
// zero. out is written only on success.
bool numeric_address(const std::string& host, std::uint16_t port, ResolvedAddress& out) {
    ResolvedAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof(sockaddr_in6);
    } else {
        return false;
    }
    address.text = address_text(reinterpret_cast<const sockaddr*>(&address.address));
    out = address;
    return true;
}

Resolution resolve_host(const std::string& host, std::uint16_t port, const Deadline& deadline) {
    ResolvedAddress numeric;
    // A numeric host needs neither the name server nor the thread.
    if (numeric_address(host, port, numeric)) return Resolution{{numeric}, {}};
    // The thread and this call share ownership of the result, so the thread can still write into
    // it after this call has given up and returned.
    auto pending = std::make_shared<PendingLookup>();
    std::thread([pending, host, port] {
        Resolution result = lookup(host, port);
        const std::lock_guard<std::mutex> lock(pending->mutex);
        pending->result = std::move(result);
        pending->done = true;
        pending->done_signal.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(pending->mutex);
    // Waits in slices of deadline.slice_ms(), so the deadline and a cancellation are rechecked
    // even when no signal comes; the loop also absorbs spurious wake-ups.
    while (!pending->done && !deadline.over()) {
        pending->done_signal.wait_for(lock, std::chrono::milliseconds(deadline.slice_ms()));
    }
    // The detached thread keeps running; its late result is dropped together with the last
    // reference to it.
    if (!pending->done) return Resolution{{}, deadline_text(deadline, "the name server")};
    return std::move(pending->result);
}

Socket::~Socket() {
    if (fd_ >= 0) ::close(fd_);
}

// The descriptor already held is closed before the other one is taken over, so nothing leaks;
// self-assignment changes nothing.
Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// Each poll waits at most one slice, so the deadline or a cancellation is noticed within a slice;
// EINTR just loops again.
bool wait_socket(int fd, bool for_write, const Deadline& deadline) {
    for (;;) {
        if (deadline.over()) return false;
        pollfd entry{fd, static_cast<short>(for_write ? POLLOUT : POLLIN), 0};
        const int n = ::poll(&entry, 1, deadline.slice_ms());
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // the caller's next call reports the error
    }
}

namespace {

std::string connect_error(int code) {
    switch (code) {
        case ECONNREFUSED:
            return "connection refused";
        case ETIMEDOUT:
            return "the host did not answer (connection timed out)";
        case EHOSTUNREACH:
            return "host unreachable";
        case ENETUNREACH:
            return "network unreachable";
        default:
            return std::strerror(code);
    }
}

}  // namespace

// All addresses share one deadline. A socket that fails goes out of scope and is closed before the
// next try. A time-out while a connect is pending ends the whole call with the time-out text and
// drops the failures collected so far.
TcpConnection connect_tcp(const std::vector<ResolvedAddress>& addresses, const Deadline& deadline) {
    TcpConnection result;
    std::vector<std::string> failures;
    for (const ResolvedAddress& address : addresses) {
        const auto* target = reinterpret_cast<const sockaddr*>(&address.address);
        Socket socket(::socket(target->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
        if (!socket.valid()) {
            failures.push_back(address.text + ": " + std::strerror(errno));
            continue;
        }
        int code = 0;
        // A non-blocking connect normally fails with EINPROGRESS. It may also succeed at once,
        // leaving code at 0, and any other errno counts as a failure of this address.
        if (::connect(socket.fd(), target, address.length) != 0) {
            code = errno;
            if (code == EINPROGRESS) {
                if (!wait_socket(socket.fd(), true, deadline)) {
                    result.error = deadline_text(deadline, "the TCP connection to " + address.text);
                    return result;
                }
                // Once the socket is writable, SO_ERROR holds the outcome of the pending connect:
                // 0 on success, else its errno.
                socklen_t size = sizeof code;
                if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &code, &size) != 0) code = errno;
            }
        }
        if (code == 0) {
            result.socket = std::move(socket);
            result.peer = address.text;
            return result;
        }
        failures.push_back(address.text + ": " + connect_error(code));
        // No further address is tried once the deadline has passed after a failure.
        if (deadline.over()) break;
    }
    if (failures.size() == 1) {
        result.error = failures.front().substr(failures.front().find(": ") + 2);
    } else {
        for (const std::string& failure : failures) result.error += (result.error.empty() ? "" : "; ") + failure;
    }
    if (result.error.empty()) result.error = "no address to connect to";
    return result;
}

}  // namespace tessera::broker
