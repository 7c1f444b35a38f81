// The ICMP echo client on Linux and other POSIX systems.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "update/echo_client.h"

namespace tessera {

namespace {

// ICMP type values: an echo request is type 8 and its reply type 0; kIcmpHeader covers type, code,
// checksum, identifier and sequence.
constexpr std::uint8_t kEchoRequest = 8;
constexpr std::uint8_t kEchoReply = 0;
constexpr std::size_t kIcmpHeader = 8;

// Sums the data as big-endian 16-bit words, pads an odd last byte as a high byte, folds every
// carry above bit 15 back in and returns the ones' complement; for the bytes 08 00 00 00 the sum
// is 0x0800 and the result 0xF7FF.
std::uint16_t internet_checksum(const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2 != 0) sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::uint16_t read_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

EchoOutcome outcome(EchoOutcome::Status status, MessageRef reason = {}, std::size_t bytes = 0) {
    EchoOutcome o;
    o.status = status;
    o.reason = std::move(reason);
    o.bytes_received = bytes;
    return o;
}

// EACCES and EPERM both count as a refusal of rights; any other errno is a different kind of
// failure.
bool refused(int error) { return error == EACCES || error == EPERM; }

class SocketEchoClient final : public EchoClient {
public:
    // Identifier and sequence start at random values; sequence_ is advanced before each send, so
    // the first request carries the random value plus one, wrapping from 65535 to 0.
    SocketEchoClient() {
        std::random_device random;
        identifier_ = static_cast<std::uint16_t>(random());
        sequence_ = static_cast<std::uint16_t>(random());
    }
    ~SocketEchoClient() override {
        if (fd_ >= 0) ::close(fd_);
    }

    EchoOutcome echo(const std::string& host) override {
        sockaddr_in target{};
        target.sin_family = AF_INET;
        // The address is checked before any socket is opened, so a bad address gives Failed even
        // where no ICMP socket is allowed; a host name fails here too.
        if (::inet_pton(AF_INET, host.c_str(), &target.sin_addr) != 1) {
            return outcome(EchoOutcome::Status::Failed, {echo_message::kNotAnAddress, {host}});
        }
        if (fd_ < 0) {
            MessageRef reason;
            if (!open_socket(reason)) return outcome(EchoOutcome::Status::NotPermitted, reason);
        }
        ++sequence_;
        // The vector starts zeroed, which leaves the code byte and the checksum field at 0 while
        // the checksum is computed over all 1032 bytes.
        std::vector<std::uint8_t> packet(kIcmpHeader + kEchoPayloadBytes);
        packet[0] = kEchoRequest;
        packet[4] = static_cast<std::uint8_t>(identifier_ >> 8);
        packet[5] = static_cast<std::uint8_t>(identifier_);
        packet[6] = static_cast<std::uint8_t>(sequence_ >> 8);
        packet[7] = static_cast<std::uint8_t>(sequence_);
        for (std::size_t i = 0; i < kEchoPayloadBytes; ++i) packet[kIcmpHeader + i] = static_cast<std::uint8_t>(i);
        const std::uint16_t sum = internet_checksum(packet.data(), packet.size());
        packet[2] = static_cast<std::uint8_t>(sum >> 8);
        packet[3] = static_cast<std::uint8_t>(sum);

        ssize_t sent;
        // A send interrupted by a signal is retried; any other error ends the request as Failed
        // with the system's text.
        do {
            sent = ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                            sizeof target);
        } while (sent < 0 && errno == EINTR);
        if (sent < 0) {
            return outcome(EchoOutcome::Status::Failed, {echo_message::kCannotSend, {host, std::strerror(errno)}});
        }
        return wait_for_reply(target.sin_addr);
    }

private:
    bool open_socket(MessageRef& reason) {
        // The ping socket: no privilege needed where the group range allows it; the kernel
        // sets the identifier and passes only our own replies.
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            raw_ = false;
            return true;
        }
        const int ping_error = errno;
        fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd_ >= 0) {
            raw_ = true;
            return true;
        }
        const int raw_error = errno;
        // Both refused gives NotPermitted; otherwise the reported error is the one that was not a
        // refusal, the raw socket's when both were other failures. fd_ stays -1, so the next echo
        // tries again.
        if (refused(ping_error) && refused(raw_error)) {
            reason = {echo_message::kNotPermitted, {}};
        } else {
            reason = {echo_message::kNoSocket, {std::strerror(refused(raw_error) ? ping_error : raw_error)}};
        }
        return false;
    }

    EchoOutcome wait_for_reply(in_addr from) {
        using std::chrono::steady_clock;
        // The deadline is fixed once, so skipped packets never stretch the wait beyond 400 ms in
        // total.
        const auto deadline = steady_clock::now() + std::chrono::milliseconds(kEchoTimeoutMs);
        std::vector<std::uint8_t> buffer(65536);
        for (;;) {
            // Rounding up turns a remainder such as 0.3 ms into a 1 ms poll instead of ending at 0
            // before the deadline has passed.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - steady_clock::now());
            if (left.count() <= 0) return outcome(EchoOutcome::Status::NoAnswer);
            pollfd p{fd_, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) {
                return outcome(EchoOutcome::Status::Failed, {echo_message::kWaitFailed, {std::strerror(errno)}});
            }
            if (ready == 0) return outcome(EchoOutcome::Status::NoAnswer);
            sockaddr_in source{};
            socklen_t source_size = sizeof source;
            // MSG_DONTWAIT keeps a readiness that yields no datagram from blocking past the
            // deadline.
            const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&source), &source_size);
            if (n < 0) continue;  // an error report or nothing after all: keep waiting
            // A non-zero size means a match, since a matching reply has at least the 8 header
            // bytes; anything else loops for the time left.
            if (const std::size_t bytes = matching_reply(buffer.data(), static_cast<std::size_t>(n), source, from)) {
                return outcome(EchoOutcome::Status::Reply, {}, bytes);
            }
        }
    }

    // The ICMP size of the packet when it is the reply to our current request; 0 otherwise.
    std::size_t matching_reply(const std::uint8_t* data, std::size_t size, const sockaddr_in& source,
                               in_addr from) const {
        if (source.sin_addr.s_addr != from.s_addr) return 0;
        if (raw_) {
            // A raw socket sees every ICMP packet of the host, behind its IP header.
            if (size < 20) return 0;
            // The header length is the low nibble of the first byte in 32-bit words: 0x45 gives 5
            // × 4 = 20 bytes, which are stripped before the ICMP part is checked.
            const std::size_t header = static_cast<std::size_t>(data[0] & 0x0F) * 4;
            if (header < 20 || size < header) return 0;
            data += header;
            size -= header;
        }
        if (size < kIcmpHeader || data[0] != kEchoReply || data[1] != 0) return 0;
        // The identifier is compared only on a raw socket, because on a ping socket the kernel
        // puts its own value in; the sequence must match in both cases, so a late reply to an
        // earlier request is skipped.
        if (!raw_ || read_u16(data + 4) == identifier_) {
            if (read_u16(data + 6) == sequence_) return size;
        }
        return 0;
    }

    int fd_ = -1;
    bool raw_ = false;
    std::uint16_t identifier_ = 0;
    std::uint16_t sequence_ = 0;
};

}  // namespace

std::unique_ptr<EchoClient> make_system_echo_client() { return std::make_unique<SocketEchoClient>(); }

}  // namespace tessera
