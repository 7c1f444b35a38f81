#pragma once

// One MQTT 3.1.1 connection through the MQTT client library, driven step by step so the
// connection test can time and report each step.

#include <memory>
#include <optional>
#include <string>

#include "broker/deadline.h"

struct mosquitto;
struct ssl_ctx_st;

namespace tessera::broker {

struct MqttConnectRequest {
    std::string host;
    int port = 1883;
    std::string client_id;  // empty: the library makes one up (the broker would assign one)
    bool clean_session = true;
    int keep_alive = 0;     // seconds, 0 = off
    std::optional<std::string> username;
    std::optional<std::string> password;

    struct Will {
        std::string topic;
        std::string message;
        int qos = 0;
        bool retain = false;
    };
    std::optional<Will> will;

    // TLS with this client context (its trusted authority, the name to check, the client
    // certificate and key), handed to the library as it is: the material never goes to a
    // file. Null: no TLS.
    std::shared_ptr<ssl_ctx_st> tls;
};

class MqttClient {
public:
    MqttClient();
    ~MqttClient();
    MqttClient(const MqttClient&) = delete;
    MqttClient& operator=(const MqttClient&) = delete;

    // Sets the client up and starts connecting; CONNECT is queued to go out as soon as the
    // connection (and TLS) is up. Empty on success, else the reason.
    std::string connect(const MqttConnectRequest& request);

    // Waits for the broker's CONNACK. On success detail says so; on failure it names the
    // refusal ("bad user name or password") or why no answer came.
    bool wait_connack(const Deadline& deadline, std::string& detail);

    // Publishes once with QoS 0 and waits until the message has left.
    bool publish(const std::string& topic, const std::string& message, bool retain, const Deadline& deadline,
                 std::string& detail);

    // Sends DISCONNECT and waits until the library has closed the connection.
    bool disconnect(const Deadline& deadline, std::string& detail);

    struct State;

private:
    bool run_until(const Deadline& deadline, bool (*done)(const State&));
    std::string lost_reason() const;

    mosquitto* mosq_ = nullptr;
    std::unique_ptr<State> state_;
};

// The name of a CONNACK return code of MQTT 3.1.1: 1 "unacceptable protocol version",
// 2 "identifier rejected", 3 "server unavailable", 4 "bad user name or password",
// 5 "not authorised".
std::string connack_text(int code);

}  // namespace tessera::broker
