#pragma once

// Watching the converter on its broker: one MQTT connection on its own network thread, with
// the project's broker settings and TLS material, that subscribes to every row's topic and
// counts what arrives in a WatchTable. It never publishes, except a test value to a subscribe
// row when the caller says the user confirmed it, and it connects without a will, so the
// device's will is never published because the watcher went away.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "broker/watch_log.h"
#include "broker/watch_table.h"
#include "pargen/pargen_settings.h"

namespace tessera::broker {

// The watcher's client ID: the device's ID followed by "-watch", or "watch-" and a random
// suffix when the project has none.
std::string watch_client_id(std::string_view device_id);

enum class WatchState { Connecting, Watching, Lost, Failed, Stopped };

struct WatchOptions {
    // How long the first connection may take before the watch fails.
    std::chrono::milliseconds connect_timeout{10000};
    // The client ID; empty: watch_client_id of the project's.
    std::string client_id;
    // Keep a log of every message counted, up to this many bytes (0: no log).
    std::size_t log_bytes = 0;
};

enum class TestValueState { None, Pending, Sent, Failed };

struct TestValueStatus {
    TestValueState state = TestValueState::None;
    std::string topic;
    int qos = 0;
    std::string detail;  // why it failed
};

class WatchSession {
public:
    WatchSession(const TParGenSettings& settings, std::vector<WatchRow> rows, WatchOptions options = {});
    ~WatchSession();
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;

    // Starts the network thread, which connects, subscribes and counts until stop().
    void start();
    // Disconnects cleanly and ends the thread; the table keeps what was seen.
    void stop();

    const std::string& client_id() const { return client_id_; }
    // "<prefix>/#", when the rows share a prefix and the broker tells the subscriptions apart
    // (MQTT 5), else empty.
    std::string catch_all_filter() const;

    WatchState state() const;
    // Why the watch failed or the connection was lost; how it connected while watching.
    std::string state_detail() const;
    // Waits until the first connection is made (true) or failed (false).
    bool wait_connected(std::chrono::milliseconds limit);
    // Waits until every subscription is acknowledged by the broker.
    bool wait_subscribed(std::chrono::milliseconds limit);
    // Subscriptions the broker refused, as "filter: reason".
    std::vector<std::string> subscription_problems() const;

    // Calls `read` with the table under the session's lock (keep it short).
    void read(const std::function<void(const WatchTable&)>& read) const;
    // Calls `read` with the table and the log of the messages counted (empty without
    // WatchOptions::log_bytes) under the session's lock.
    void read_log(const std::function<void(const WatchTable&, const WatchLog&)>& read) const;
    // Counts every change of what read() shows (a message counted, a clear, a new state), so a
    // view redraws only when something changed.
    std::uint64_t revision() const;
    // While paused, arriving messages are not counted.
    void set_paused(bool paused);
    bool paused() const;
    // Messages that arrived while paused and were not counted, since the start or the last clear.
    std::uint64_t not_counted() const;
    // Forgets every message counted (the table and the log).
    void clear();

    // Why a test value cannot be sent to the row at all (empty when it can): only subscribe
    // rows without wildcards take one.
    std::string test_value_refusal(std::size_t row) const;
    // Sends `payload` to the subscribe row's topic with its QoS, not retained, once the user
    // confirmed it (never otherwise). Empty when it was handed to the network thread, else why
    // not; see test_value_status() for the outcome.
    std::string send_test_value(std::size_t row, const std::string& payload, bool confirmed);
    TestValueStatus test_value_status() const;

    struct Shared;

private:
    void run();

    std::unique_ptr<Shared> shared_;
    std::string client_id_;
    std::thread thread_;
};

}  // namespace tessera::broker
