#include "update/echo_client.h"

#ifndef _WIN32

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tessera {
namespace {

using S = EchoOutcome::Status;
using std::chrono::steady_clock;

TEST(EchoClient, LoopbackAnswersWithTheWholePacket) {
    auto client = make_system_echo_client();
    const EchoOutcome first = client->echo("127.0.0.1");
    if (first.status == S::NotPermitted) GTEST_SKIP() << first.reason.english();
    ASSERT_EQ(first.status, S::Reply) << first.reason.english();
    EXPECT_EQ(first.bytes_received, 8 + kEchoPayloadBytes);
    // A second request on the same client is matched to its own reply.
    EXPECT_EQ(client->echo("127.0.0.1").status, S::Reply);
}

TEST(EchoClient, OnlyNumericIPv4AddressesAreUsed) {
    auto client = make_system_echo_client();
    for (const char* host : {"a.b.c.d", "localhost", "127.0.0", "127.0.0.256", " 127.0.0.1", "127 .0.0.1", "::1", ""}) {
        const EchoOutcome o = client->echo(host);
        EXPECT_EQ(o.status, S::Failed) << host;
        EXPECT_NE(o.reason.english().find("is not an IPv4 address"), std::string::npos) << o.reason.english();
    }
}

// A network namespace of the test's own, with loopback up and echo requests ignored: a
// device that never answers, reachable from nowhere else.
class SilentNamespace {
public:
    SilentNamespace() : name_("tessera-upd-" + std::to_string(::getpid())) {
        const std::string quiet = " >/dev/null 2>&1";
        ready_ = std::system(("ip netns add " + name_ + quiet).c_str()) == 0;
        ready_ = ready_ && std::system(("ip netns exec " + name_ + " ip link set lo up" + quiet).c_str()) == 0;
        ready_ = ready_ && std::system(("ip netns exec " + name_ +
                                        " sysctl -q -w net.ipv4.icmp_echo_ignore_all=1" + quiet).c_str()) == 0;
    }
    ~SilentNamespace() { std::system(("ip netns del " + name_ + " >/dev/null 2>&1").c_str()); }
    bool ready() const { return ready_; }

    // Runs f on a thread that has entered the namespace; false when it cannot enter.
    template <typename F>
    bool run_inside(F f) {
        bool entered = false;
        std::thread t([&] {
            const int fd = ::open(("/var/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return;
            entered = ::setns(fd, CLONE_NEWNET) == 0;
            ::close(fd);
            if (entered) f();
        });
        t.join();
        return entered;
    }

private:
    std::string name_;
    bool ready_ = false;
};

TEST(EchoClient, ASilentDeviceGivesNoAnswerAfterTheTimeOut) {
    SilentNamespace ns;
    if (!ns.ready()) GTEST_SKIP() << "network namespaces are not permitted here";
    EchoOutcome o;
    std::chrono::milliseconds took{};
    const bool entered = ns.run_inside([&] {
        auto client = make_system_echo_client();
        const auto start = steady_clock::now();
        o = client->echo("127.0.0.1");
        took = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start);
    });
    if (!entered) GTEST_SKIP() << "cannot enter the network namespace";
    if (o.status == S::NotPermitted) GTEST_SKIP() << o.reason.english();
    EXPECT_EQ(o.status, S::NoAnswer) << o.reason.english();
    EXPECT_GE(took.count(), 400);
}

// Sends echo replies that belong to nobody (other identifier and sequence) to 127.0.0.1.
void send_foreign_replies(const std::atomic<bool>& stop) {
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    std::uint16_t n = 0;
    while (!stop) {
        unsigned char packet[8 + 32] = {0 /* echo reply */, 0};
        packet[4] = static_cast<unsigned char>(n >> 8);
        packet[5] = static_cast<unsigned char>(n);
        packet[6] = static_cast<unsigned char>(~n >> 8);
        packet[7] = static_cast<unsigned char>(~n);
        ++n;
        std::uint32_t sum = 0;
        for (std::size_t i = 0; i < sizeof packet; i += 2) sum += static_cast<std::uint32_t>(packet[i] << 8 | packet[i + 1]);
        while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
        packet[2] = static_cast<unsigned char>(~sum >> 8);
        packet[3] = static_cast<unsigned char>(~sum);
        ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
}

TEST(EchoClient, ForeignRepliesAreSkipped) {
    SilentNamespace ns;
    if (!ns.ready()) GTEST_SKIP() << "network namespaces are not permitted here";
    EchoOutcome o;
    const bool entered = ns.run_inside([&] {
        std::atomic<bool> stop{false};
        std::thread noise;
        // The noise thread must be inside the namespace too: enter it from there.
        const int fd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        noise = std::thread([&stop, fd] {
            if (fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0) send_foreign_replies(stop);
        });
        auto client = make_system_echo_client();
        o = client->echo("127.0.0.1");
        stop = true;
        noise.join();
        if (fd >= 0) ::close(fd);
    });
    if (!entered) GTEST_SKIP() << "cannot enter the network namespace";
    if (o.status == S::NotPermitted) GTEST_SKIP() << o.reason.english();
    EXPECT_EQ(o.status, S::NoAnswer);
}

}  // namespace
}  // namespace tessera

#endif  // !_WIN32
