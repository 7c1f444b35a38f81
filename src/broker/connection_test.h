#pragma once

// The MQTT connection test: reaches the broker with a project's settings as the device would
// and reports each step with its outcome and time, without taking over the device's session.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "broker/deadline.h"
#include "broker/network.h"
#include "pargen/pargen_settings.h"

namespace tessera::broker {

enum class Step { Resolve, Tcp, Tls, Connect, Connack, Publish, Disconnect };
enum class Outcome { Passed, Failed, Skipped, NotRun };

struct StepResult {
    Step step;
    Outcome outcome = Outcome::NotRun;
    std::chrono::milliseconds elapsed{0};
    std::string detail;
};

struct ConnectionTestOptions {
    std::chrono::milliseconds timeout{10000};  // for the whole test
    // Connect with the device's own client ID instead of the ID with "-test" appended: a
    // device connected now is disconnected by the broker.
    bool exact_client_id = false;
    // Send the project's connection message once, with its retained flag.
    bool publish_connection_message = false;
    // Set from another thread to stop the test at its next wait.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the test's thread as each step that runs starts, before it waits for anything.
    std::function<void(Step)> step_started;
    // Empty: the system's resolver.
    Resolver resolver;
    // Where private folders of certificate and key files that earlier versions left behind
    // are removed at the start of each test; empty: the system's temporary folder.
    std::filesystem::path scratch_parent;
    // When the time limit started (before the project was read); empty: when the test starts.
    std::optional<Deadline::Clock::time_point> started;
};

struct ConnectionReport {
    std::string server;
    std::string port;
    std::string client_id;  // the ID the test connects with
    bool exact_client_id = false;
    bool clean_session = true;
    bool tls = false;
    std::vector<StepResult> steps;

    // The broker accepted the connection.
    bool connected() const;
    // The first failed step, or nullptr when every step that ran passed.
    const StepResult* failure() const;
    const StepResult* find(Step step) const;
};

// The client ID the test uses: the device's ID followed by "-test", so the broker never
// confuses the test with the device, unless the exact ID is asked for.
std::string test_client_id(std::string_view device_id, bool exact);

// Runs the steps in order, stopping at the first failure (later steps stay NotRun): resolve
// the server name, open TCP, the TLS handshake (when TLS is enabled), CONNECT with the
// project's keep alive, user, password and will, CONNACK, the connection message (when
// asked), DISCONNECT (so no will is published). Blocks for at most the time-out; call it off
// the user-interface thread.
ConnectionReport run_connection_test(const TParGenSettings& settings, const ConnectionTestOptions& options);

}  // namespace tessera::broker
