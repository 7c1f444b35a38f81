/*
 * Runs the watch's MQTT client on a thread of its own and keeps what it sees in a Shared block
 * that caller threads read under its mutex. The constructor builds Shared and the client ID;
 * start() runs run(), which plans the connection, tries MQTT 5 and then MQTT 3.1.1 until a CONNACK
 * arrives, then drives mosquitto_loop until stop() sets the stop flag. The library's callbacks
 * reach Shared through the user pointer: on_connect subscribes each row's topic and the catch-all,
 * and on_message records arrivals in the table. Test values queued by send_test_value are handed
 * to the library by the network thread between loop passes, and the condition variable wakes
 * threads waiting on any state change.
 */
#include "broker/watch_session.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <random>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include "broker/deadline.h"
#include "broker/mqtt_client.h"
#include "broker/tls_objects.h"
#include "common/text.h"

namespace tessera::broker {

using pargen::field;

// The random suffix is eight hex digits, each drawn as random() % 16, so an empty device ID gives
// a 14-character ID such as "watch-" followed by eight digits.
std::string watch_client_id(std::string_view device_id) {
    if (!device_id.empty()) return std::string(device_id) + "-watch";
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "watch-";
    for (int i = 0; i < 8; ++i) id += kHex[random() % 16];
    return id;
}

// Kept by the session; the library's callbacks run on the network thread and reach it as
// their user pointer. `mutex` guards what other threads read.
struct WatchSession::Shared {
    // Set at construction, then read only.
    TParGenSettings settings;
    // prefix is computed from the rows at construction; when it is empty no catch-all subscription
    // is made.
    WatchOptions options;
    std::string prefix;

    // Mutable so the const getters can lock it.
    mutable std::mutex mutex;
    // Notified after changes of state, subscriptions or test value; waited on by wait_connected,
    // wait_subscribed and the reconnect pause in run().
    std::condition_variable changed;
    WatchTable table;
    WatchLog log;
    std::uint64_t revision = 0;
    WatchState state = WatchState::Connecting;
    std::string detail;
    bool paused = false;
    // Messages that arrived while paused and that the table would have counted; reset by clear().
    std::uint64_t not_counted = 0;
    bool ever_connected = false;
    // Decided anew on each connection, from the protocol in use and the prefix.
    bool catch_all = false;
    std::size_t subscriptions = 0;  // asked for
    std::size_t acknowledged = 0;   // answered by SUBACK
    std::vector<std::string> problems;
    // Written by send_test_value under the lock and taken by publish_pending on the network
    // thread.
    std::optional<std::pair<std::size_t, std::string>> pending;  // row and payload to send
    TestValueStatus test_value;
    // Atomic because run() and the Deadline read it without the lock.
    std::atomic<bool> stop{false};

    // Only the network thread touches these.
    mosquitto* mosq = nullptr;
    // Set by run() before each connect attempt; it chooses the form of SUBSCRIBE and the detail
    // text.
    int protocol = MQTT_PROTOCOL_V5;
    // Empty until on_connect runs for the current attempt; then the CONNACK code, where 0 means
    // accepted.
    std::optional<int> connack;
    // Set by on_disconnect or by a failed loop pass; ends both the wait for CONNACK and the wait
    // after DISCONNECT.
    bool disconnected = false;
    // Maps each SUBSCRIBE's message ID to its filter, so on_subscribe can name a refused filter;
    // an entry is erased when its SUBACK arrives.
    std::map<int, std::string> subscription_mids;
    // Stays -1 until the library accepts a test value; on_publish ignores any other message ID.
    int test_value_mid = -1;

    // The log's initializer reads options.log_bytes, which works because options is declared, and
    // therefore built, before log; prefix is computed in the body, after table holds the rows.
    Shared(const TParGenSettings& s, std::vector<WatchRow> rows, WatchOptions o)
        : settings(s), options(std::move(o)), table(std::move(rows)), log(options.log_bytes) {
        prefix = shared_topic_prefix(table.rows());
    }
};

namespace {

using Shared = WatchSession::Shared;

// Subscription identifiers that come back with each message, so on_message can tell a row's copy
// from the catch-all's.
constexpr std::uint32_t kRowsSubscription = 1;
constexpr std::uint32_t kPrefixSubscription = 2;

// The library is initialized once per process, however many sessions are made.
void library_init() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// The user pointer is the &s given to mosquitto_new.
Shared& shared_of(void* user) { return *static_cast<Shared*>(user); }

// MOSQ_ERR_ERRNO means the cause is in errno, so strerror gives the text; any other code uses the
// library's own text.
std::string library_error(int code) {
    return code == MOSQ_ERR_ERRNO ? std::string(std::strerror(errno)) : std::string(mosquitto_strerror(code));
}

// Why the connection went, for the status line that already says it was lost and is being
// made again: the library's own text for a closed connection says only that.
std::string lost_reason(int code) {
    return code == MOSQ_ERR_CONN_LOST ? std::string("the broker closed the connection") : library_error(code);
}

// The library call is made before the lock is taken. A filter that cannot be sent goes to problems
// and is not counted, so wait_subscribed does not wait for it; if every filter fails,
// subscriptions stays 0 and wait_subscribed only times out.
void subscribe(Shared& s, const std::string& filter, int qos, std::uint32_t identifier) {
    int mid = 0;
    int rc = MOSQ_ERR_SUCCESS;
    if (s.protocol == MQTT_PROTOCOL_V5) {
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_varint(&properties, MQTT_PROP_SUBSCRIPTION_IDENTIFIER, identifier);
        // The watcher's own test values do not come back to it; a message keeps its retained flag.
        rc = mosquitto_subscribe_v5(s.mosq, &mid, filter.c_str(), qos,
                                    MQTT_SUB_OPT_NO_LOCAL | MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, properties);
        mosquitto_property_free_all(&properties);
    } else {
        rc = mosquitto_subscribe(s.mosq, &mid, filter.c_str(), qos);
    }
    std::lock_guard lock(s.mutex);
    if (rc != MOSQ_ERR_SUCCESS) {
        s.problems.push_back(filter + ": " + library_error(rc));
        return;
    }
    ++s.subscriptions;
    s.subscription_mids[mid] = filter;
}

// connack is stored before the early return, so run()'s wait for CONNACK also ends on a refusal.
// The lock is released before subscribing because subscribe() takes the same non-recursive mutex.
void on_connect(mosquitto*, void* user, int code, int, const mosquitto_property*) {
    Shared& s = shared_of(user);
    s.connack = code;
    if (code != 0) return;
    {
        std::lock_guard lock(s.mutex);
        s.state = WatchState::Watching;
        ++s.revision;
        s.ever_connected = true;
        s.detail = s.protocol == MQTT_PROTOCOL_V5 ? "MQTT 5" : "MQTT 3.1.1";
        s.subscriptions = 0;
        s.acknowledged = 0;
        s.problems.clear();
        s.subscription_mids.clear();
        // Without MQTT 5 the copies of a message that two subscriptions bring cannot be told
        // apart, so the catch-all is left out.
        s.catch_all = s.protocol == MQTT_PROTOCOL_V5 && !s.prefix.empty();
    }
    // Notified before subscribing, so wait_connected wakes at once.
    s.changed.notify_all();
    // Clean session: every (re)connection subscribes again.
    for (const WatchRow& row : s.table.rows()) subscribe(s, row.topic, row.qos, kRowsSubscription);
    if (s.catch_all) subscribe(s, s.prefix + "/#", 0, kPrefixSubscription);
}

// Only a Watching state turns into Lost: during connect attempts it stays Connecting, and once
// stop is set the disconnect is not reported as lost.
void on_disconnect(mosquitto*, void* user, int code, const mosquitto_property*) {
    Shared& s = shared_of(user);
    s.disconnected = true;
    {
        std::lock_guard lock(s.mutex);
        if (s.state == WatchState::Watching && !s.stop) {
            s.state = WatchState::Lost;
            s.detail = lost_reason(code);
            ++s.revision;
        }
    }
    s.changed.notify_all();
}

// SUBACKs with unknown message IDs are ignored. Each SUBSCRIBE carries one filter, so only the
// first granted code is checked, and a code of 0x80 or more is a refusal. A refused filter still
// counts as acknowledged, so wait_subscribed can finish.
void on_subscribe(mosquitto*, void* user, int mid, int count, const int* granted, const mosquitto_property*) {
    Shared& s = shared_of(user);
    {
        std::lock_guard lock(s.mutex);
        const auto it = s.subscription_mids.find(mid);
        if (it != s.subscription_mids.end()) {
            if (count < 1 || granted[0] >= 0x80) s.problems.push_back(it->second + ": refused by the broker");
            s.subscription_mids.erase(it);
            ++s.acknowledged;
        }
    }
    s.changed.notify_all();
}

// The rows' identifier wins over the catch-all's: a message carrying identifiers 2 and 1 becomes
// Rows. Under MQTT 3.1.1 there are no properties, so the source stays Unknown.
void on_message(mosquitto*, void* user, const mosquitto_message* message,
                const mosquitto_property* properties) {
    Shared& s = shared_of(user);
    MessageSource source = MessageSource::Unknown;
    std::uint32_t identifier = 0;
    for (const mosquitto_property* p = mosquitto_property_read_varint(
             properties, MQTT_PROP_SUBSCRIPTION_IDENTIFIER, &identifier, false);
         p != nullptr;
         p = mosquitto_property_read_varint(p, MQTT_PROP_SUBSCRIPTION_IDENTIFIER, &identifier, true)) {
        if (identifier == kRowsSubscription) {
            source = MessageSource::Rows;
        } else if (identifier == kPrefixSubscription && source == MessageSource::Unknown) {
            source = MessageSource::Prefix;
        }
    }
    WatchMessage m;
    m.topic = message->topic;
    // A null payload is given length 0, so the view never spans a null pointer.
    m.payload =
        std::string_view(static_cast<const char*>(message->payload),
                         message->payload == nullptr ? 0 : static_cast<std::size_t>(message->payloadlen));
    m.qos = message->qos;
    m.retained = message->retain;
    // The steady time serves intervals between messages; the system time serves the clock text and
    // the log.
    m.received = std::chrono::steady_clock::now();
    m.at = std::chrono::system_clock::now();
    std::lock_guard lock(s.mutex);
    // While paused, nothing is recorded; counts() decides whether the message would have counted
    // toward not_counted.
    if (s.paused) {
        if (s.table.counts(m.topic, source)) ++s.not_counted;
        return;
    }
    const std::uint64_t before = s.table.total();
    s.table.record(m, source);
    if (s.table.total() == before) return;  // the catch-all's copy of a row's message
    // When the table drops a copy, the return above has already skipped both the log and the
    // revision.
    if (s.options.log_bytes > 0) s.log.add(m.at, m.topic, m.payload, m.qos, m.retained);
    ++s.revision;
}

// Reacts only to the pending test value's message ID; a reason code of 0x80 or more marks it
// failed.
void on_publish(mosquitto*, void* user, int mid, int reason, const mosquitto_property*) {
    Shared& s = shared_of(user);
    {
        std::lock_guard lock(s.mutex);
        if (mid != s.test_value_mid || s.test_value.state != TestValueState::Pending) return;
        if (reason >= 0x80) {
            s.test_value.state = TestValueState::Failed;
            s.test_value.detail =
                std::string("refused by the broker (") + mosquitto_reason_string(reason) + ")";
        } else {
            s.test_value.state = TestValueState::Sent;
        }
    }
    s.changed.notify_all();
}

// Hands the queued test value to the library.
void publish_pending(Shared& s) {
    std::optional<std::pair<std::size_t, std::string>> pending;
    {
        std::lock_guard lock(s.mutex);
        pending.swap(s.pending);
    }
    if (!pending) return;
    const WatchRow& row = s.table.rows()[pending->first];
    int mid = 0;
    const int rc =
        mosquitto_publish(s.mosq, &mid, row.topic.c_str(), static_cast<int>(pending->second.size()),
                          pending->second.data(), row.qos, false);
    {
        std::lock_guard lock(s.mutex);
        if (rc != MOSQ_ERR_SUCCESS) {
            s.test_value.state = TestValueState::Failed;
            s.test_value.detail = library_error(rc);
        } else {
            s.test_value_mid = mid;
        }
    }
    s.changed.notify_all();
}

// A non-empty error means no connection is tried; tls is empty when TLS is off.
struct ConnectPlan {
    std::string host;
    int port = 0;
    std::string error;
    std::shared_ptr<SSL_CTX> tls;
};

// The port must parse as a whole number from 1 to 65535: "1883" gives 1883, while "0", "70000" or
// "abc" give an error. The TLS context is built only when address and port are valid, and it is
// freed through OpenSslFree when the last shared_ptr goes.
ConnectPlan plan_of(const TParGenSettings& settings) {
    ConnectPlan plan;
    plan.host = settings.text(field("MQTT_Server_URL"));
    const auto port = parse_whole_number(settings.text(field("MQTT_Server_Port")));
    if (plan.host.empty()) {
        plan.error = "no server address is set";
    } else if (!port || *port < 1 || *port > 65535) {
        plan.error = "the server port is not a number from 1 to 65535";
    } else {
        plan.port = static_cast<int>(*port);
    }
    if (plan.error.empty() && settings.flag(field("TLS_Enable"))) {
        ClientContext context = make_client_context(plan.host, tls_material_of(settings));
        if (!context.error.empty()) {
            plan.error = context.error;
        } else {
            plan.tls = std::shared_ptr<SSL_CTX>(context.ctx.release(), OpenSslFree());
        }
    }
    return plan;
}

// Makes the client and starts connecting; empty on success, else why not.
std::string start_connecting(Shared& s, const std::string& client_id, const ConnectPlan& plan) {
    s.mosq = mosquitto_new(client_id.c_str(), true, &s);
    if (s.mosq == nullptr) return std::string("cannot create the MQTT client: ") + std::strerror(errno);
    mosquitto_int_option(s.mosq, MOSQ_OPT_PROTOCOL_VERSION, s.protocol);
    mosquitto_connect_v5_callback_set(s.mosq, on_connect);
    mosquitto_disconnect_v5_callback_set(s.mosq, on_disconnect);
    mosquitto_subscribe_v5_callback_set(s.mosq, on_subscribe);
    mosquitto_message_v5_callback_set(s.mosq, on_message);
    mosquitto_publish_v5_callback_set(s.mosq, on_publish);
    const std::string& user = s.settings.text(field("MQTT_Username"));
    const std::string& password = s.settings.text(field("MQTT_Password"));
    if (!user.empty() || !password.empty()) {
        const int rc = mosquitto_username_pw_set(s.mosq, user.empty() ? nullptr : user.c_str(),
                                                 password.empty() ? nullptr : password.c_str());
        if (rc != MOSQ_ERR_SUCCESS) return "the user name cannot be sent (" + library_error(rc) + ")";
    }
    if (plan.tls) {
        int rc = mosquitto_void_option(s.mosq, MOSQ_OPT_SSL_CTX, plan.tls.get());
        // 0 makes the library use the given context as it is, without adding its own defaults.
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_int_option(s.mosq, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
        if (rc != MOSQ_ERR_SUCCESS) return "TLS cannot be set up (" + library_error(rc) + ")";
    }
    // No will: the watcher going away must never publish one.
    const int rc = mosquitto_connect_async(s.mosq, plan.host.c_str(), plan.port, 30);
    if (rc != MOSQ_ERR_SUCCESS) return "the MQTT client could not connect: " + library_error(rc);
    return {};
}

// Nulling the pointer makes a second call do nothing.
void end_client(Shared& s) {
    if (s.mosq != nullptr) mosquitto_destroy(s.mosq);
    s.mosq = nullptr;
}

}  // namespace

WatchSession::WatchSession(const TParGenSettings& settings, std::vector<WatchRow> rows, WatchOptions options)
    : shared_(std::make_unique<Shared>(settings, std::move(rows), std::move(options))) {
    library_init();
    // An explicit client ID in the options overrides the one derived from the project's.
    client_id_ = shared_->options.client_id.empty() ? watch_client_id(settings.text(field("MQTT_Client_ID")))
                                                    : shared_->options.client_id;
}

// stop() joins the thread before shared_ is destroyed, so the callbacks' user pointer outlives the
// network thread.
WatchSession::~WatchSession() { stop(); }

void WatchSession::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

// The notify wakes run()'s one-second pause before reconnecting; the connect Deadline also watches
// the flag.
void WatchSession::stop() {
    shared_->stop = true;
    shared_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
}

std::string WatchSession::catch_all_filter() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->catch_all ? shared_->prefix + "/#" : std::string();
}

WatchState WatchSession::state() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->state;
}

std::string WatchSession::state_detail() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->detail;
}

// Also returns early on Failed or Stopped. The result is ever_connected, so a watch whose
// connection was later lost still returns true.
bool WatchSession::wait_connected(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait_for(lock, limit, [&] {
        return shared_->ever_connected || shared_->state == WatchState::Failed ||
               shared_->state == WatchState::Stopped;
    });
    return shared_->ever_connected;
}

// Needs at least one subscription sent; false when the time runs out, including while the
// connection is lost.
bool WatchSession::wait_subscribed(std::chrono::milliseconds limit) {
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_for(lock, limit, [&] {
        return shared_->state == WatchState::Watching && shared_->subscriptions > 0 &&
               shared_->acknowledged == shared_->subscriptions;
    });
}

std::vector<std::string> WatchSession::subscription_problems() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->problems;
}

// The callback runs under the mutex, so it must not call session methods that lock it, or it
// deadlocks.
void WatchSession::read(const std::function<void(const WatchTable&)>& read) const {
    std::lock_guard lock(shared_->mutex);
    read(shared_->table);
}

void WatchSession::read_log(const std::function<void(const WatchTable&, const WatchLog&)>& read) const {
    std::lock_guard lock(shared_->mutex);
    read(shared_->table, shared_->log);
}

std::uint64_t WatchSession::revision() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->revision;
}

void WatchSession::set_paused(bool paused) {
    std::lock_guard lock(shared_->mutex);
    shared_->paused = paused;
}

bool WatchSession::paused() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->paused;
}

std::uint64_t WatchSession::not_counted() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->not_counted;
}

void WatchSession::clear() {
    std::lock_guard lock(shared_->mutex);
    shared_->table.clear();
    shared_->log.clear();
    shared_->not_counted = 0;
    ++shared_->revision;
}

std::string WatchSession::test_value_refusal(std::size_t row) const {
    const std::vector<WatchRow>& rows = shared_->table.rows();
    if (row >= rows.size() || rows[row].direction != WatchDirection::Subscribe) {
        return "a test value goes only to a subscribe row";
    }
    if (rows[row].wildcard) return "the row's topic filter holds a wildcard, so it names no topic to send to";
    return {};
}

// The checks run in order: row kind, confirmation, connection, then a send still in flight. The
// pending value and its status are set together under the lock, and the network thread publishes
// it on its next pass, at most about 100 ms later.
std::string WatchSession::send_test_value(std::size_t row, const std::string& payload, bool confirmed) {
    if (std::string refusal = test_value_refusal(row); !refusal.empty()) return refusal;
    if (!confirmed) return "a test value is sent only after the user confirmed it";
    std::lock_guard lock(shared_->mutex);
    if (shared_->state != WatchState::Watching) return "not connected to the broker";
    if (shared_->test_value.state == TestValueState::Pending)
        return "the last test value is still being sent";
    shared_->pending = std::make_pair(row, payload);
    shared_->test_value = TestValueStatus{
        TestValueState::Pending, shared_->table.rows()[row].topic, shared_->table.rows()[row].qos, {}};
    return {};
}

TestValueStatus WatchSession::test_value_status() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->test_value;
}

void WatchSession::run() {
    Shared& s = *shared_;
    // The client is destroyed before Failed is reported, so no callback runs afterwards.
    auto fail = [&](std::string reason) {
        end_client(s);
        {
            std::lock_guard lock(s.mutex);
            s.state = WatchState::Failed;
            s.detail = std::move(reason);
            ++s.revision;
        }
        s.changed.notify_all();
    };
    const ConnectPlan plan = plan_of(s.settings);
    if (!plan.error.empty()) return fail(plan.error);

    // One deadline covers both protocol attempts, and the stop flag ends it early.
    const Deadline deadline(s.options.connect_timeout, &s.stop);
    // MQTT 5 first, whose subscription identifiers tell the rows' copy of a message from the
    // catch-all's; MQTT 3.1.1 when the broker does not speak it.
    for (int protocol : {MQTT_PROTOCOL_V5, MQTT_PROTOCOL_V311}) {
        s.protocol = protocol;
        s.connack.reset();
        s.disconnected = false;
        if (std::string error = start_connecting(s, client_id_, plan); !error.empty()) return fail(error);
        // An error from the loop before any CONNACK is treated as a closed connection.
        while (!s.connack && !s.disconnected && !deadline.over()) {
            const int rc = mosquitto_loop(s.mosq, deadline.slice_ms(), 1);
            if (rc != MOSQ_ERR_SUCCESS && !s.connack) s.disconnected = true;
        }
        if (s.connack && *s.connack == 0) break;
        // The MQTT 5 attempt counts as an older broker when it is refused as an unsupported
        // protocol version, answered with the MQTT 3.1.1 code 1, or closed without any CONNACK;
        // for example, a broker that answers CONNACK 1 leads to a second pass with MQTT 3.1.1.
        const bool older_broker =
            protocol == MQTT_PROTOCOL_V5 &&
            ((s.connack && (*s.connack == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || *s.connack == 1)) ||
             (!s.connack && s.disconnected));
        if (older_broker && !deadline.over()) {
            // start_connecting makes a new client, so the old one is destroyed first.
            end_client(s);
            continue;
        }
        // A deadline cut short by stop also reads as over, so stop is checked first.
        if (s.stop) return fail("stopped before the broker answered");
        if (!s.connack && deadline.expired()) return fail("the broker did not answer within the time limit");
        if (!s.connack) return fail("the broker closed the connection without answering CONNECT");
        return fail(std::string("the broker refused the connection (") +
                    (s.protocol == MQTT_PROTOCOL_V5 ? mosquitto_reason_string(*s.connack)
                                                    : connack_text(*s.connack).c_str()) +
                    ")");
    }

    // The 100 ms loop timeout bounds how long stop and a queued test value wait. After an error
    // the state becomes Lost and a pending test value fails; the thread then waits a second,
    // unless stopped, and reconnects. The reconnect's result is not checked, since the next failed
    // pass repeats these steps.
    while (!s.stop) {
        publish_pending(s);
        const int rc = mosquitto_loop(s.mosq, 100, 1);
        if (rc == MOSQ_ERR_SUCCESS || s.stop) continue;
        {
            std::unique_lock lock(s.mutex);
            if (s.state == WatchState::Watching) {
                s.state = WatchState::Lost;
                s.detail = lost_reason(rc);
                ++s.revision;
            }
            if (s.test_value.state == TestValueState::Pending) {
                s.test_value.state = TestValueState::Failed;
                s.test_value.detail = "the connection was lost";
            }
            s.changed.wait_for(lock, std::chrono::seconds(1), [&] { return s.stop.load(); });
        }
        if (!s.stop) mosquitto_reconnect(s.mosq);
    }
    // A clean DISCONNECT (there is no will, but the broker should not wait for the keep alive).
    if (mosquitto_disconnect(s.mosq) == MOSQ_ERR_SUCCESS) {
        const Deadline closing(std::chrono::milliseconds(1000), nullptr);
        s.disconnected = false;
        // Waits up to one second for on_disconnect, or until a loop pass fails.
        while (!s.disconnected && !closing.over()) {
            if (mosquitto_loop(s.mosq, closing.slice_ms(), 1) != MOSQ_ERR_SUCCESS) break;
        }
    }
    end_client(s);
    {
        // Stopped is set last, after the client is destroyed.
        std::lock_guard lock(s.mutex);
        s.state = WatchState::Stopped;
        ++s.revision;
    }
    s.changed.notify_all();
}

}  // namespace tessera::broker
