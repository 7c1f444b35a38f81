#pragma once

// A real mosquitto broker on 127.0.0.1 for the tests, with a configuration they write, and a
// small MQTT client to watch it (POSIX only). The broker is stopped when the object goes
// away, and killed by the system if the test program dies first.
#ifndef _WIN32

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

struct mosquitto;

namespace tessera::testing {

struct BrokerConfig {
    // When not empty, only these users may connect (user name, password).
    std::vector<std::pair<std::string, std::string>> users;
    // TLS: the listener's certificate and key, and the authority it trusts for clients.
    bool tls = false;
    std::string certificate;
    std::string key;
    std::string client_authority;
    bool require_certificate = false;
};

class TestBroker {
public:
    explicit TestBroker(const BrokerConfig& config = {});
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    int port() const { return port_; }
    // The broker's log so far (everything it logs).
    std::string log() const;

private:
    bool start(const BrokerConfig& config);
    void stop();

    TempDir folder_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A loopback port nobody listens on right now.
int free_loopback_port();

// Accepts TCP connections on 127.0.0.1 (the system completes them) and never answers.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Accepts TCP connections on 127.0.0.1 one after the other on its own thread and hands each
// (a blocking socket, closed when serve returns) to serve, which should return soon once
// `stopping` is set. For brokers that misbehave in a chosen way.
class ScriptedListener {
public:
    using Serve = std::function<void(int fd, const std::atomic<bool>& stopping)>;
    explicit ScriptedListener(Serve serve);
    ~ScriptedListener();
    ScriptedListener(const ScriptedListener&) = delete;
    ScriptedListener& operator=(const ScriptedListener&) = delete;
    int port() const { return port_; }

    // Closes each connection as soon as it is accepted.
    static void close_at_once(int, const std::atomic<bool>&) {}

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Waits until fd is readable, `stopping` is set or a second passes; true when readable.
bool wait_readable(int fd, const std::atomic<bool>& stopping);

struct ReceivedMessage {
    std::string topic;
    std::string payload;
    bool retained = false;
};

// An MQTT 3.1.1 client on its own network thread.
class WatchClient {
public:
    // With a will topic, the client's will is "gone" on that topic.
    WatchClient(int port, const std::string& client_id, bool clean_session = true, const std::string& will_topic = {});
    ~WatchClient();
    WatchClient(const WatchClient&) = delete;
    WatchClient& operator=(const WatchClient&) = delete;

    // Subscribes and waits for the broker's SUBACK.
    void subscribe(const std::string& topic);
    // Publishes with QoS 1 and waits for the broker's PUBACK; false when none came in time
    // (the connection is gone).
    bool publish_acknowledged(const std::string& topic, const std::string& payload,
                              std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Waits until the broker closes this client's connection; false on time-out.
    bool wait_disconnected(std::chrono::milliseconds limit = std::chrono::seconds(5));
    bool connected() const;
    // Waits until a message on the topic arrived; the messages so far, in order.
    std::vector<ReceivedMessage> wait_for_message(const std::string& topic,
                                                  std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Ends the connection without DISCONNECT, as a device losing power would.
    void drop();

    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool connected = false;
        bool disconnected = false;
        int subscribed = 0;
        int acknowledged = 0;
        std::vector<ReceivedMessage> messages;
    };

private:
    void stop_thread();

    mosquitto* mosq_ = nullptr;
    Shared shared_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tessera::testing

#endif  // !_WIN32
