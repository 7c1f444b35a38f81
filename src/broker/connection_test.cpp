/*
 * Tests a broker connection step by step and records each step's outcome in a ConnectionReport.
 * run_connection_test seeds the report with every step as NotRun in a fixed order. A StepRunner
 * then runs each step, times it and fills its detail, and the first failure returns at once, so
 * the later steps stay NotRun. One Deadline bounds name resolution, the TCP connection, the TLS
 * handshake, the CONNACK, the publish and the disconnect. The TCP and TLS steps only probe the
 * server: their socket is closed before the MQTT client opens its own connection, and plan_connect
 * turns the project settings into the CONNECT request.
 */
#include "broker/connection_test.h"

#include <ctime>
#include <memory>
#include <optional>

#include "broker/mqtt_client.h"
#include "broker/private_folder.h"
#include "broker/tls_handshake.h"
#include "broker/tls_objects.h"
#include "common/text.h"

namespace tessera::broker {

using pargen::field;

// A later failing Publish or Disconnect step does not change this: only a passed Connack counts.
bool ConnectionReport::connected() const {
    const StepResult* connack = find(Step::Connack);
    return connack != nullptr && connack->outcome == Outcome::Passed;
}

// Each step returns right after a failure, so the report holds at most one Failed step; this gives
// the first in report order.
const StepResult* ConnectionReport::failure() const {
    for (const StepResult& s : steps) {
        if (s.outcome == Outcome::Failed) return &s;
    }
    return nullptr;
}

const StepResult* ConnectionReport::find(Step step) const {
    for (const StepResult& s : steps) {
        if (s.step == step) return &s;
    }
    return nullptr;
}

// "dev42" becomes "dev42-test" unless the exact device ID was asked for.
std::string test_client_id(std::string_view device_id, bool exact) {
    return exact ? std::string(device_id) : std::string(device_id) + "-test";
}

namespace {

StepResult not_run(Step step) { return StepResult{step, Outcome::NotRun, {}, {}}; }

class StepRunner {
public:
    StepRunner(ConnectionReport& report, const std::function<void(Step)>& started)
        : report_(report), started_(started) {}

    // Runs one step: `body` sets the detail and returns whether it passed.
    template <typename Body>
    bool run(Step step, Body body) {
        // Finds the step's seeded entry, or appends one when the step was not seeded.
        StepResult& result = slot(step);
        // The callback comes before the body, so a caller can show the step in progress while it
        // runs.
        if (started_) started_(step);
        const auto start = Deadline::Clock::now();
        // The body writes its detail straight into the report entry.
        const bool passed = body(result.detail);
        result.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline::Clock::now() - start);
        result.outcome = passed ? Outcome::Passed : Outcome::Failed;
        return passed;
    }

    // A skipped step keeps the elapsed time it was seeded with.
    void skip(Step step, std::string detail) {
        StepResult& result = slot(step);
        result.outcome = Outcome::Skipped;
        result.detail = std::move(detail);
    }

private:
    StepResult& slot(Step step) {
        for (StepResult& s : report_.steps) {
            if (s.step == step) return s;
        }
        return report_.steps.emplace_back(not_run(step));
    }

    ConnectionReport& report_;
    // Holds a reference to the caller's callback, so the runner must not outlive the options it
    // was built from.
    const std::function<void(Step)>& started_;
};

std::optional<std::uint16_t> port_of(const std::string& text) {
    const auto value = parse_whole_number(text);
    // "1883" gives 1883; 0, 70000 and any text that parse_whole_number refuses give nothing.
    if (!value || *value < 1 || *value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

// What the CONNECT carries, from the settings; empty reason when they can be sent.
struct ConnectPlan {
    MqttConnectRequest request;
    std::string error;
    std::string summary;
};

ConnectPlan plan_connect(const TParGenSettings& s, const ConnectionReport& report) {
    ConnectPlan plan;
    MqttConnectRequest& r = plan.request;
    r.host = report.server;
    // Connect runs only after Resolve has accepted this port through port_of, so the text here is
    // a number from 1 to 65535.
    r.port = std::stoi(report.port);
    r.client_id = report.client_id;
    r.clean_session = report.clean_session;
    // MQTT refuses an empty client ID unless the session is clean, so this case is caught before
    // anything is sent.
    if (r.client_id.empty() && !r.clean_session) {
        plan.error = "an empty client ID needs Clean Session: the broker refuses it otherwise (identifier rejected)";
        return plan;
    }
    const std::string& keep_alive = s.text(field("MQTT_Keep_Alive"));
    // An empty keep alive means 0, which turns keep alive off.
    const auto keep = keep_alive.empty() ? std::optional<std::int64_t>(0) : parse_whole_number(keep_alive);
    if (!keep || *keep < 0 || *keep > 65535) {
        plan.error = "the keep alive \"" + keep_alive + "\" is not a number of seconds from 0 to 65535";
        return plan;
    }
    // The client library sends no keep alive below 5 s; 1 to 4 go out as 5.
    r.keep_alive = *keep > 0 && *keep < 5 ? 5 : static_cast<int>(*keep);
    const std::string& user = s.text(field("MQTT_Username"));
    const std::string& password = s.text(field("MQTT_Password"));
    // An empty user name or password stays unset, so the CONNECT carries no such field.
    if (!user.empty()) r.username = user;
    if (!password.empty()) r.password = password;

    plan.summary = "client ID \"" + r.client_id + "\", " + (r.clean_session ? "clean session" : "persistent session") +
                   ", keep alive " + (r.keep_alive == 0 ? std::string("off") : std::to_string(r.keep_alive) + " s");
    // With "3", the summary reads "keep alive 5 s (3 s raised to the library's least)".
    if (r.keep_alive != *keep) plan.summary += " (" + keep_alive + " s raised to the library's least)";
    if (r.username) plan.summary += ", user \"" + user + "\"";
    if (r.password) plan.summary += ", with password";

    if (s.flag(field("MQTT_WillFlag"))) {
        MqttConnectRequest::Will will;
        will.topic = s.text(field("MQTT_Will_Topic_Name"));
        will.message = s.text(field("MQTT_Will_Message"));
        will.retain = s.flag(field("MQTT_Will_Retained"));
        will.qos = s.choice(field("MQTT_Will_QoS"));
        if (will.topic.empty()) {
            plan.error = "the will is set but its topic name is empty";
            return plan;
        }
        // A QoS outside 0 to 2, which is what an unchosen will QoS gives here, refuses the plan.
        if (will.qos < 0 || will.qos > 2) {
            plan.error = "the will is set but no QoS is chosen for it";
            return plan;
        }
        plan.summary += ", will on \"" + will.topic + "\" (QoS " + std::to_string(will.qos) +
                        (will.retain ? ", retained)" : ")");
        r.will = will;
    }
    return plan;
}

}  // namespace

ConnectionReport run_connection_test(const TParGenSettings& s, const ConnectionTestOptions& options) {
    const Deadline deadline = options.started ? Deadline(options.timeout, options.cancel, *options.started)
                                              : Deadline(options.timeout, options.cancel);
    // Clears out stale private folders under scratch_parent before this test starts.
    remove_stale_private_folders(options.scratch_parent);
    ConnectionReport report;
    report.server = s.text(field("MQTT_Server_URL"));
    report.port = s.text(field("MQTT_Server_Port"));
    report.exact_client_id = options.exact_client_id;
    report.client_id = test_client_id(s.text(field("MQTT_Client_ID")), options.exact_client_id);
    // A test under its own ID leaves nothing behind; under the device's ID it behaves as the
    // device does, so a persistent session of the device is kept, not wiped.
    report.clean_session = options.exact_client_id ? s.flag(field("MQTT_Clean_Session")) : true;
    report.tls = s.flag(field("TLS_Enable"));
    // Seeding every step up front lets the report list the steps that never ran; Publish is listed
    // only when the caller asked for it.
    for (Step step : {Step::Resolve, Step::Tcp, Step::Tls, Step::Connect, Step::Connack}) report.steps.push_back(not_run(step));
    if (options.publish_connection_message) report.steps.push_back(not_run(Step::Publish));
    report.steps.push_back(not_run(Step::Disconnect));

    StepRunner steps(report, options.step_started);
    const std::optional<std::uint16_t> port = port_of(report.port);
    Resolution resolution;
    const bool resolved = steps.run(Step::Resolve, [&](std::string& detail) {
        if (report.server.empty()) {
            detail = "no server address is set";
            return false;
        }
        if (!port) {
            detail = "the server port \"" + report.port + "\" is not a number from 1 to 65535";
            return false;
        }
        // A resolver passed in the options replaces resolve_host.
        resolution = options.resolver ? options.resolver(report.server, *port, deadline)
                                       : resolve_host(report.server, *port, deadline);
        if (!resolution.error.empty() || resolution.addresses.empty()) {
            detail = resolution.error.empty() ? "the host name has no address" : resolution.error;
            return false;
        }
        // The detail lists every resolved address, separated by commas.
        for (const ResolvedAddress& a : resolution.addresses) detail += (detail.empty() ? "" : ", ") + a.text;
        return true;
    });
    if (!resolved) return report;

    TcpConnection tcp;
    const bool opened = steps.run(Step::Tcp, [&](std::string& detail) {
        tcp = connect_tcp(resolution.addresses, deadline);
        detail = tcp.socket.valid() ? "connected to " + tcp.peer + " port " + report.port : tcp.error;
        return tcp.socket.valid();
    });
    if (!opened) return report;

    // The material is read once and serves both the handshake probe and the client's TLS context.
    const TlsMaterial material = tls_material_of(s);
    if (report.tls) {
        const bool secured = steps.run(Step::Tls, [&](std::string& detail) {
            const HandshakeResult handshake = tls_handshake(tcp.socket.fd(), report.server, material, deadline, std::time(nullptr));
            detail = handshake.detail;
            return handshake.ok;
        });
        if (!secured) return report;
    } else {
        steps.skip(Step::Tls, "TLS is not enabled");
    }
    tcp.socket = Socket();  // the MQTT client opens its own connection

    MqttClient client;
    const bool sent = steps.run(Step::Connect, [&](std::string& detail) {
        // The plan is built inside the step, so a refused setting shows as a failed Connect.
        ConnectPlan plan = plan_connect(s, report);
        if (!plan.error.empty()) {
            detail = plan.error;
            return false;
        }
        if (report.tls) {
            // The material goes to the client library in memory, never through a file.
            ClientContext context = make_client_context(report.server, material);
            if (!context.error.empty()) {
                detail = context.error;
                return false;
            }
            // Ownership of the context moves into a shared pointer that frees it with OpenSslFree.
            plan.request.tls = std::shared_ptr<SSL_CTX>(context.ctx.release(), OpenSslFree());
        }
        // connect gives an error text, empty on success.
        detail = client.connect(plan.request);
        if (!detail.empty()) return false;
        detail = "CONNECT with " + plan.summary;
        return true;
    });
    if (!sent) return report;

    bool accepted = steps.run(Step::Connack, [&](std::string& detail) {
        const bool ok = client.wait_connack(deadline, detail);
        const std::string& user = s.text(field("MQTT_Username"));
        // The hint about "-test" appears only when the test used an ID other than the device's.
        if (!ok && detail == "identifier rejected" && !report.exact_client_id) {
            detail += " (the test used \"" + report.client_id + "\"; the device uses the ID without \"-test\")";
        } else if (!ok && detail == "not authorised") {
            // Many brokers answer a wrong password with this code too.
            detail += user.empty() ? " (the broker may want a user name and password)"
                                   : " (the broker refused the user \"" + user + "\": check the user name, the password and the broker's access rules)";
        }
        return ok;
    });
    if (!accepted) return report;

    if (options.publish_connection_message) {
        // When the project publishes no connection message, the step is marked skipped, not
        // failed.
        if (!s.flag(field("MQTT_PublishTopicConnection"))) {
            steps.skip(Step::Publish, "the project publishes no connection message (Publish Topic on Connection is off)");
        } else {
            const bool published = steps.run(Step::Publish, [&](std::string& detail) {
                return client.publish(s.text(field("MQTT_Connection_Topic_Name")), s.text(field("MQTT_Connection_Message")),
                                      s.flag(field("MQTT_Connection_Retained")), deadline, detail);
            });
            if (!published) return report;
        }
    }

    steps.run(Step::Disconnect, [&](std::string& detail) {
        const bool clean = client.disconnect(deadline, detail);
        // A clean disconnect makes the broker drop the will, and the detail says so.
        if (clean && s.flag(field("MQTT_WillFlag"))) detail += "; the will was not published";
        return clean;
    });
    return report;
}

}  // namespace tessera::broker
