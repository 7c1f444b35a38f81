// The ICMP echo client on Windows: the system's ICMP helper, which needs no privilege.

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <vector>

#include "update/echo_client.h"

#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib")
#pragma comment(lib, "ws2_32.lib")
#endif

namespace tessera {

namespace {

class IcmpHelperEchoClient final : public EchoClient {
public:
    // IcmpCreateFile is called once; if it fails the handle stays INVALID_HANDLE_VALUE and every
    // later echo returns NotPermitted after the address check.
    IcmpHelperEchoClient() : handle_(IcmpCreateFile()) {}
    ~IcmpHelperEchoClient() override {
        if (handle_ != INVALID_HANDLE_VALUE) IcmpCloseHandle(handle_);
    }

    EchoOutcome echo(const std::string& host) override {
        EchoOutcome result;
        IN_ADDR address{};
        if (InetPtonA(AF_INET, host.c_str(), &address) != 1) {
            result.status = EchoOutcome::Status::Failed;
            result.reason = {echo_message::kNotAnAddress, {host}};
            return result;
        }
        if (handle_ == INVALID_HANDLE_VALUE) {
            result.status = EchoOutcome::Status::NotPermitted;
            result.reason = {echo_message::kNoIcmpHelper, {}};
            return result;
        }
        std::vector<unsigned char> payload(kEchoPayloadBytes);
        for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<unsigned char>(i);
        // The reply buffer holds one ICMP_ECHO_REPLY, the 1024 echoed bytes and 72 further bytes.
        std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + kEchoPayloadBytes + 8 + 64);
        // The call blocks for up to the 400 ms time-out and returns the number of replies stored,
        // 0 when none.
        const DWORD count = IcmpSendEcho(handle_, address.S_un.S_addr, payload.data(),
                                         static_cast<WORD>(payload.size()), nullptr, reply.data(),
                                         static_cast<DWORD>(reply.size()), kEchoTimeoutMs);
        if (count == 0) {
            const DWORD error = GetLastError();
            // A time-out is NoAnswer; any other error becomes Failed with the numeric code in the
            // message.
            if (error == IP_REQ_TIMED_OUT) {
                result.status = EchoOutcome::Status::NoAnswer;
            } else {
                result.status = EchoOutcome::Status::Failed;
                result.reason = {echo_message::kCannotSendCode, {host, std::to_string(error)}};
            }
            return result;
        }
        const auto* first = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
        // A stored reply whose status is not IP_SUCCESS, such as a report that the destination
        // cannot be reached, counts as NoAnswer.
        if (first->Status != IP_SUCCESS) {
            result.status = EchoOutcome::Status::NoAnswer;
            return result;
        }
        result.status = EchoOutcome::Status::Reply;
        // Adding the 8 header bytes to the echoed data makes the count match the POSIX client: 8 +
        // 1024 = 1032 for a full reply.
        result.bytes_received = 8 + first->DataSize;
        return result;
    }

private:
    HANDLE handle_;
};

}  // namespace

std::unique_ptr<EchoClient> make_system_echo_client() {
    return std::make_unique<IcmpHelperEchoClient>();
}

}  // namespace tessera
