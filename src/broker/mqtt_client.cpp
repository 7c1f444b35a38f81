/*
 * Wraps the libmosquitto client for one short connection. connect creates the client and starts an
 * asynchronous connect; the caller then drives the network with wait_connack, publish and
 * disconnect. Each of these runs the library loop until a callback marks the awaited event or the
 * deadline passes. The callbacks write into a State owned by the client and handed to the library
 * as its user pointer, so every outcome is read from that one record. Failures come back as
 * readable sentences, with the library's logged error lines folded in when a connection was lost.
 * The other calls use the handle that connect creates, so connect must succeed first.
 */
#include "broker/mqtt_client.h"

#include <cstring>
#include <mutex>
#include <vector>

#include <mosquitto.h>

#include "broker/network.h"

namespace tessera::broker {

// Written by the callbacks and read by the methods. connack stays empty until the broker answers.
// loop_error keeps the loop failure that came before the awaited event, which ends run_until on
// its next pass.
struct MqttClient::State {
    std::optional<int> connack;
    bool disconnected = false;
    int disconnect_code = 0;
    bool published = false;
    int loop_error = MOSQ_ERR_SUCCESS;
    std::vector<std::string> errors;  // the library's error lines, oldest first
};

namespace {

// mosquitto_lib_init must run once per process before any client is made; call_once keeps that
// true even when clients are built on several threads at once.
void library_init() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

MqttClient::State& state_of(void* user) { return *static_cast<MqttClient::State*>(user); }

// Stores the CONNACK return code: 0 means accepted, and any other value is turned into text by
// connack_text.
void on_connect(mosquitto*, void* user, int code) { state_of(user).connack = code; }

// This also fires when the client's own DISCONNECT completes, then with code 0, which is how
// disconnect tells a clean close from a lost connection.
void on_disconnect(mosquitto*, void* user, int code) {
    state_of(user).disconnected = true;
    state_of(user).disconnect_code = code;
}

void on_publish(mosquitto*, void* user, int) { state_of(user).published = true; }

// Keeps only error-level lines and at most eight of them, the earliest, so a noisy failing
// connection cannot grow the list without bound.
void on_log(mosquitto*, void* user, int level, const char* text) {
    if ((level & MOSQ_LOG_ERR) == 0 || text == nullptr) return;
    std::vector<std::string>& errors = state_of(user).errors;
    if (errors.size() < 8) errors.emplace_back(text);
}

// MOSQ_ERR_ERRNO means the cause is in errno, which mosquitto_strerror does not describe.
std::string library_error(const char* what, int code) {
    if (code == MOSQ_ERR_ERRNO) return std::string(what) + ": " + std::strerror(errno);
    return std::string(what) + ": " + mosquitto_strerror(code);
}

}  // namespace

// These are the MQTT 3.1.1 return codes, the only protocol version connect requests; codes 0 to 5
// are named and any other number is quoted.
std::string connack_text(int code) {
    switch (code) {
        case 0:
            return "connection accepted";
        case 1:
            return "unacceptable protocol version";
        case 2:
            return "identifier rejected";
        case 3:
            return "server unavailable";
        case 4:
            return "bad user name or password";
        case 5:
            return "not authorised";
        default:
            return "refused with return code " + std::to_string(code);
    }
}

MqttClient::MqttClient() : state_(std::make_unique<State>()) { library_init(); }

MqttClient::~MqttClient() {
    if (mosq_ != nullptr) mosquitto_destroy(mosq_);
}

std::string MqttClient::connect(const MqttConnectRequest& request) {
    // An empty ID passes null so the library picks its own ID; that requires Clean Session, hence
    // the EINVAL message below.
    const char* id = request.client_id.empty() ? nullptr : request.client_id.c_str();
    // state_ is the user pointer every callback receives; it is freed only after the destructor
    // has destroyed mosq_.
    mosq_ = mosquitto_new(id, request.clean_session, state_.get());
    if (mosq_ == nullptr) {
        if (errno == EINVAL) return "the client ID is not valid UTF-8 or is empty without Clean Session";
        return std::string("cannot create the MQTT client: ") + std::strerror(errno);
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq_, on_connect);
    mosquitto_disconnect_callback_set(mosq_, on_disconnect);
    mosquitto_publish_callback_set(mosq_, on_publish);
    mosquitto_log_callback_set(mosq_, on_log);

    // Called only when either value is given; the library refuses a password without a user name,
    // which is reported as the 3.1.1 rule.
    if (request.username || request.password) {
        const int rc = mosquitto_username_pw_set(mosq_, request.username ? request.username->c_str() : nullptr,
                                                 request.password ? request.password->c_str() : nullptr);
        if (rc == MOSQ_ERR_INVAL) return "a password without a user name cannot be sent with MQTT 3.1.1";
        if (rc != MOSQ_ERR_SUCCESS) return library_error("the user name cannot be sent", rc);
    }
    if (request.will) {
        const MqttConnectRequest::Will& w = *request.will;
        const int rc = mosquitto_will_set(mosq_, w.topic.c_str(), static_cast<int>(w.message.size()), w.message.data(),
                                          w.qos, w.retain);
        if (rc == MOSQ_ERR_INVAL) return "the will topic \"" + w.topic + "\" is not a valid topic name";
        if (rc != MOSQ_ERR_SUCCESS) return library_error("the will cannot be sent", rc);
    }
    if (request.tls) {
        // The library takes its own reference to the context and uses it unchanged (without
        // its defaults, which would want the authority as a file).
        int rc = mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, request.tls.get());
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
        if (rc != MOSQ_ERR_SUCCESS) return library_error("TLS cannot be set up", rc);
    }
    // Starts the connection without waiting for CONNACK; the answer arrives later through
    // on_connect while wait_connack runs the loop.
    const int rc = mosquitto_connect_async(mosq_, request.host.c_str(), request.port, request.keep_alive);
    if (rc != MOSQ_ERR_SUCCESS) {
        std::string reason = rc == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno)) : mosquitto_strerror(rc);
        // Adds the newest logged error line, such as a TLS failure, to the library's code text.
        if (!state_->errors.empty()) reason += " (" + state_->errors.back() + ")";
        return "the MQTT client could not connect: " + reason;
    }
    return {};
}

// Each mosquitto_loop call waits at most slice_ms. A loop error that arrives together with the
// awaited event still counts as success, because done is checked before loop_error is set.
bool MqttClient::run_until(const Deadline& deadline, bool (*done)(const State&)) {
    while (!done(*state_)) {
        if (state_->disconnected || state_->loop_error != MOSQ_ERR_SUCCESS || deadline.over()) return false;
        const int rc = mosquitto_loop(mosq_, deadline.slice_ms(), 1);
        if (rc != MOSQ_ERR_SUCCESS && !done(*state_)) state_->loop_error = rc;
    }
    return true;
}

// Joins the causes from the logged lines without repeats, so two lines ending in ":certificate
// verify failed" give that cause once. With no usable lines it falls back to the loop error, or
// else the disconnect code.
std::string MqttClient::lost_reason() const {
    std::string reason;
    for (const std::string& line : state_->errors) {
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed" -> the
        // part after the last colon names the cause.
        const std::size_t colon = line.rfind(':');
        const std::string cause = colon == std::string::npos ? line : line.substr(colon + 1);
        if (!cause.empty() && reason.find(cause) == std::string::npos) reason += (reason.empty() ? "" : "; ") + cause;
    }
    if (reason.empty()) {
        const int code = state_->loop_error != MOSQ_ERR_SUCCESS ? state_->loop_error : state_->disconnect_code;
        reason = code == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno)) : mosquitto_strerror(code);
    }
    return reason;
}

// On a refusal, detail holds the connack_text and the result is false; only code 0 returns true.
// The TLS phrases are searched in the gathered reason to name a certificate problem.
bool MqttClient::wait_connack(const Deadline& deadline, std::string& detail) {
    if (!run_until(deadline, [](const State& s) { return s.connack.has_value(); })) {
        if (deadline.over()) {
            detail = deadline_text(deadline, "CONNACK");
        } else {
            const std::string reason = lost_reason();
            detail = "the broker closed the connection without answering CONNECT (" + reason + ")";
            if (reason.find("certificate required") != std::string::npos) {
                detail = "the broker requires a client certificate (" + reason + ")";
            } else if (reason.find("unknown ca") != std::string::npos || reason.find("bad certificate") != std::string::npos) {
                detail = "the broker refused the client certificate (" + reason + ")";
            }
        }
        return false;
    }
    detail = connack_text(*state_->connack);
    return *state_->connack == 0;
}

// QoS 0 has no acknowledgement, so success means the library sent the message, not that the broker
// received it. The flag is reset first so an earlier publish cannot count for this one.
bool MqttClient::publish(const std::string& topic, const std::string& message, bool retain, const Deadline& deadline,
                         std::string& detail) {
    state_->published = false;
    const int rc = mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(message.size()), message.data(), 0,
                                     retain);
    if (rc == MOSQ_ERR_INVAL) {
        detail = "the connection topic \"" + topic + "\" is not a valid topic name";
        return false;
    }
    if (rc != MOSQ_ERR_SUCCESS) {
        detail = library_error("the message cannot be sent", rc);
        return false;
    }
    if (!run_until(deadline, [](const State& s) { return s.published; })) {
        detail = deadline.over() ? deadline_text(deadline, "the message to be sent")
                                 : "the connection was lost while publishing (" + lost_reason() + ")";
        return false;
    }
    detail = "published " + std::to_string(message.size()) + " bytes on \"" + topic + "\"" +
             (retain ? " (retained)" : "") + " with QoS 0";
    return true;
}

bool MqttClient::disconnect(const Deadline& deadline, std::string& detail) {
    // A connection the broker already closed is reported as a failure with the logged reason, and
    // no DISCONNECT is sent.
    if (state_->disconnected) {
        detail = "the broker had already closed the connection (" + lost_reason() + ")";
        return false;
    }
    const int rc = mosquitto_disconnect(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) {
        detail = library_error("DISCONNECT cannot be sent", rc);
        return false;
    }
    // The return value is ignored; the disconnected flag decides, and a nonzero code means the
    // connection broke rather than closed.
    run_until(deadline, [](const State& s) { return s.disconnected; });
    if (!state_->disconnected) {
        detail = deadline_text(deadline, "the connection to close");
        return false;
    }
    if (state_->disconnect_code != MOSQ_ERR_SUCCESS) {
        detail = "the connection was lost before DISCONNECT went out (" + lost_reason() + ")";
        return false;
    }
    detail = "DISCONNECT sent, connection closed cleanly";
    return true;
}

}  // namespace tessera::broker
