// The watcher against a real mosquitto on 127.0.0.1 and a simulated converter that publishes
// its rows and records what reaches its subscriptions.
#include <gtest/gtest.h>

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "broker/watch_session.h"
#include "support/mqtt_broker.h"
#include "support/simulated_converter.h"
#include "support/broker_settings.h"
#include "support/topic_rows.h"
#include "support/wait_until.h"

namespace tessera::broker {
namespace {

using namespace std::chrono_literals;
using testing::Received;
using testing::SimulatedConverter;
using testing::TestBroker;
using testing::wait_until;

// Builds on the shared local-broker settings and adds a last will on gw/line1/status; an empty
// client_id is passed through as is, which the last test relies on to get a generated watcher id.
TParGenSettings settings_for(int port, const std::string& client_id = "plant-gw") {
    TParGenSettings s = testing::local_broker_settings(port, client_id);
    s.set_text("MQTT_WillFlag", "1");
    s.set_text("MQTT_Will_Topic_Name", "gw/line1/status");
    s.set_text("MQTT_Will_Message", "offline");
    return s;
}

// Publish rows come before subscribe rows, so rows 0 to 2 are temp, state and silent, and rows 3
// and 4 are cmd/speed and the cmd/+ filter; only temp is timed (200 ms), only state has Retained
// set, and the subscribe rows carry QoS 2 and 1.
TopicTables converter_tables() {
    TopicTables tables;
    // Arguments follow the publish table's columns: topic, template, OnTimer, Time(ms), Retained.
    auto publish = [&](const char* topic, const char* template_text, const char* on_timer, const char* time,
                       const char* retained) {
        tables.publish.append_row(testing::publish_row(topic, template_text, on_timer, time, retained));
    };
    auto subscribe = [&](const char* topic, const char* template_text, const char* qos) {
        tables.subscribe.append_row(testing::subscribe_row(topic, template_text, qos));
    };
    publish("gw/line1/temp", "{\"t\":$VALUE$}", "Y", "200", "N");
    publish("gw/line1/state", "STATE=$VALUE$", "N", "", "Y");
    publish("gw/line1/silent", "$VALUE$", "N", "", "N");
    subscribe("gw/line1/cmd/speed", "{\"speed\":$VALUE$}", "2");
    subscribe("gw/line1/cmd/+", "$VALUE$", "1");
    return tables;
}

// Waits until `done` holds for the session's table (read under the session's lock).
bool wait_for_table(const WatchSession& session, const std::function<bool(const WatchTable&)>& done) {
    return wait_until([&] {
        bool ok = false;
        // The verdict is copied out of the callback, so the predicate is judged while the table is
        // held and wait_until only ever sees a bool.
        session.read([&](const WatchTable& t) { ok = done(t); });
        return ok;
    });
}

TEST(WatchSession, WatchesTheConverterRowByRow) {
    TestBroker broker;
    SimulatedConverter converter(broker.port());
    // The converter listens on every command topic, so anything the watcher published there would
    // show up in received(), which must still be empty at the end.
    converter.subscribe("gw/line1/cmd/#");
    // A retained state from before the watch, which the broker hands over on subscribing.
    converter.publish("gw/line1/state", "running", true);

    WatchOptions options;
    // With kLogBytesKept the log keeps every message of this run, which is why dropped() is
    // expected to stay zero below.
    options.log_bytes = kLogBytesKept;
    WatchSession session(settings_for(broker.port()), watch_rows(converter_tables()), options);
    // The watcher's id is the configured one with "-watch" added; an MQTT broker drops an existing
    // connection when another client connects with the same id, so the watcher does not connect
    // under the configured id itself.
    EXPECT_EQ(session.client_id(), "plant-gw-watch");
    session.start();
    ASSERT_TRUE(session.wait_connected(10s)) << session.state_detail();
    ASSERT_TRUE(session.wait_subscribed(10s));
    EXPECT_TRUE(session.subscription_problems().empty());
    // All five row topics share gw/line1, so the catch-all subscribes to gw/line1/# and also sees
    // topics that no row names, such as the typo below.
    EXPECT_EQ(session.catch_all_filter(), "gw/line1/#");
    // The broker's own connect log must name the watcher's id together with these connect options.
    EXPECT_NE(broker.log().find("as plant-gw-watch (p5, c1, k30)"), std::string::npos) << broker.log();

    // The generated payloads match the temp template {"t":$VALUE$}, and the 200 ms interval
    // matches its Time(ms), so temp should be judged fitting and on time.
    converter.every(200ms, "gw/line1/temp", [](int n) { return "{\"t\":" + std::to_string(n) + "}"; });
    converter.publish("gw/line1/tmep", "{\"t\":1}");  // a mistyped topic
    // This payload fits STATE=$VALUE$, unlike the retained "running" handed over on subscribing.
    converter.publish("gw/line1/state", "STATE=ok", true);

    // Six temp messages give five intervals for a median; the two state messages are the
    // handed-over copy and STATE=ok.
    ASSERT_TRUE(wait_for_table(session, [](const WatchTable& t) {
        return t.stats()[0].messages >= 6 && t.stats()[1].messages >= 2 && !t.unmatched().empty();
    })) << session.state_detail();

    session.read([](const WatchTable& t) {
        const RowVerdicts temp = verdicts_of(t.rows()[0], t.stats()[0]);
        EXPECT_EQ(temp.template_fit, TemplateFit::Fits);
        EXPECT_EQ(temp.retained, RetainedVerdict::AsConfigured);
        EXPECT_EQ(temp.period, PeriodVerdict::AsSet) << (temp.median_ms ? *temp.median_ms : -1);
        // Each kept payload records the QoS it arrived with.
        EXPECT_EQ(t.stats()[0].payloads[0].qos, 1);

        const RowVerdicts state = verdicts_of(t.rows()[1], t.stats()[1]);
        EXPECT_EQ(state.template_fit, TemplateFit::DoesNotFit);  // "running" does not start with "STATE="
        // Only "running" misfits; STATE=ok fits.
        EXPECT_EQ(t.stats()[1].misfits, 1u);
        EXPECT_EQ(state.retained, RetainedVerdict::AsConfigured);  // a live retained message keeps its flag
        // Both the handed-over copy and the live STATE=ok were published with retain.
        EXPECT_EQ(t.stats()[1].retained_messages, 2u);

        // Nothing has been published on silent yet.
        EXPECT_FALSE(verdicts_of(t.rows()[2], t.stats()[2]).seen);
        ASSERT_EQ(t.unmatched().size(), 1u);
        EXPECT_EQ(t.unmatched().begin()->first, "gw/line1/tmep");
        EXPECT_EQ(t.unmatched().begin()->second.messages, 1u);  // the typo, once
    });
    // Each message counts once although both the row's and the catch-all's subscription match;
    // messages of one sender arrive in order, so once "flush" is counted every copy before it is.
    converter.stop_timers();
    converter.publish("gw/line1/silent", "1");
    converter.publish("gw/line1/silent", "flush");
    ASSERT_TRUE(wait_for_table(session, [](const WatchTable& t) {
        return t.stats()[2].last() != nullptr && t.stats()[2].last()->bytes == "flush";
    }));
    // Two, not four: each publish reaches both the silent row's subscription and gw/line1/#, and
    // each is counted once.
    session.read([](const WatchTable& t) { EXPECT_EQ(t.stats()[2].messages, 2u); });
    // The log holds every message counted, once, in the order they came.
    session.read_log([](const WatchTable& t, const WatchLog& log) {
        // The log holds exactly the messages the table counted, so duplicate copies are dropped
        // there the same way.
        EXPECT_EQ(log.messages().size(), t.total());
        EXPECT_EQ(log.dropped(), 0u);
        ASSERT_FALSE(log.messages().empty());
        EXPECT_EQ(log.messages().back().payload, "flush");
    });

    // Pause: nothing is counted; Clear forgets what was seen.
    session.set_paused(true);
    // Clearing empties both the table and the log, so only what arrives after the resume can show
    // up.
    session.clear();
    converter.publish("gw/line1/silent", "2");
    converter.publish("gw/line1/tmep", "2");
    // not_counted reaching 2 shows that both paused messages arrived and were passed over rather
    // than still being on their way; checking the table alone would race them.
    ASSERT_TRUE(wait_until([&] { return session.not_counted() == 2; }));
    session.set_paused(false);
    // This is the one message that should be counted after the resume.
    converter.publish("gw/line1/tmep", "3");
    ASSERT_TRUE(wait_for_table(session, [](const WatchTable& t) { return !t.unmatched().empty(); }));
    session.read_log([&](const WatchTable& t, const WatchLog& log) {
        EXPECT_EQ(log.messages().size(), 1u);  // cleared, and nothing logged while paused
        EXPECT_EQ(t.stats()[2].messages, 0u);
        // One, not two: the paused "2" on the same topic was not added.
        EXPECT_EQ(t.unmatched().begin()->second.messages, 1u);
        EXPECT_EQ(t.unmatched().begin()->second.last.bytes, "3");
    });

    // Nothing the watcher did reached the converter's subscriptions.
    EXPECT_TRUE(converter.received().empty());
    // The state reads Stopped as soon as stop() returns, with no wait.
    session.stop();
    EXPECT_EQ(session.state(), WatchState::Stopped);
}

TEST(WatchSession, TestValueOnlyAfterConfirmationWithTheRowsTopicAndQos) {
    TestBroker broker;
    SimulatedConverter converter(broker.port());
    converter.subscribe("gw/line1/cmd/#");
    // The rows are kept so the payload can be built from the speed row's own template.
    const std::vector<WatchRow> rows = watch_rows(converter_tables());
    WatchSession session(settings_for(broker.port()), rows);
    session.start();
    ASSERT_TRUE(session.wait_subscribed(10s)) << session.state_detail();

    // These are indexes into rows: the cmd/speed subscribe row and the cmd/+ filter row.
    const std::size_t speed = 3;
    const std::size_t filter = 4;
    // test_value_refusal returns an empty string when the row may take a test value, and a reason
    // otherwise.
    EXPECT_NE(session.test_value_refusal(0), "");       // a publish row
    EXPECT_NE(session.test_value_refusal(filter), "");  // a wildcard
    EXPECT_EQ(session.test_value_refusal(speed), "");
    // Replaces $VALUE$ in {"speed":$VALUE$}, giving {"speed":12}.
    const std::string payload = template_with_value(rows[speed].template_text, "12");
    // The last argument is the confirmation; without it nothing is sent and a reason comes back.
    EXPECT_NE(session.send_test_value(speed, payload, false), "");
    // A filter row is refused even when confirmed, since it names no single topic to write to.
    EXPECT_NE(session.send_test_value(filter, "1", true), "");
    // Neither refusal started a send, so there is no status to report.
    EXPECT_EQ(session.test_value_status().state, TestValueState::None);

    ASSERT_EQ(session.send_test_value(speed, payload, true), "");
    ASSERT_TRUE(converter.wait_received(1));
    const std::vector<Received> got = converter.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].topic, "gw/line1/cmd/speed");
    EXPECT_EQ(got[0].payload, "{\"speed\":12}");
    // The QoS comes from the row; nothing passed to send_test_value sets it.
    EXPECT_EQ(got[0].qos, 2);
    EXPECT_FALSE(got[0].retained);  // a test value never stays on the broker
    // The status may still be Pending right after the send, so wait until it settles.
    ASSERT_TRUE(wait_until([&] { return session.test_value_status().state != TestValueState::Pending; }));
    EXPECT_EQ(session.test_value_status().state, TestValueState::Sent) << session.test_value_status().detail;
    // The watcher does not count its own message.
    session.read([&](const WatchTable& t) { EXPECT_EQ(t.stats()[speed].messages, 0u); });
}

TEST(WatchSession, ABrokerThatGoesAwayIsReportedOnceWithItsReason) {
    // The broker is held by pointer so it can be destroyed while the session still uses it.
    auto broker = std::make_unique<TestBroker>();
    WatchSession session(settings_for(broker->port()), watch_rows(converter_tables()));
    session.start();
    ASSERT_TRUE(session.wait_connected(10s)) << session.state_detail();
    broker.reset();
    // A connection that was up and then goes away becomes Lost, not Failed.
    ASSERT_TRUE(wait_until([&] { return session.state() == WatchState::Lost; }));
    // The status line says "The connection was lost, connecting again: <why>"; the why does
    // not say it again.
    const std::string why = session.state_detail();
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(why.find("lost"), std::string::npos) << why;
    EXPECT_EQ(why.find("connecting again"), std::string::npos) << why;
}

TEST(WatchSession, FailsWhenTheBrokerCannotBeReachedOrRefuses) {
    {
        // Nothing listens on a free loopback port, and no rows are needed to try connecting.
        WatchSession session(settings_for(testing::free_loopback_port()), {});
        session.start();
        EXPECT_FALSE(session.wait_connected(10s));
        EXPECT_EQ(session.state(), WatchState::Failed);
        EXPECT_NE(session.state_detail(), "");
    }
    {
        testing::BrokerConfig config;
        // The broker accepts only the user plant with right-pass.
        config.users = {{"plant", "right-pass"}};
        TestBroker broker(config);
        TParGenSettings s = settings_for(broker.port());
        s.set_text("MQTT_Username", "plant");
        s.set_text("MQTT_Password", "wrong-pass");
        WatchSession session(s, watch_rows(converter_tables()));
        session.start();
        EXPECT_FALSE(session.wait_connected(10s));
        // The reason names the refusal but never echoes the password.
        EXPECT_NE(session.state_detail().find("refused"), std::string::npos) << session.state_detail();
        EXPECT_EQ(session.state_detail().find("wrong-pass"), std::string::npos);

        s.set_text("MQTT_Password", "right-pass");
        // The same settings with the right password connect, so the refusal above came from the
        // password alone.
        WatchSession allowed(s, watch_rows(converter_tables()));
        allowed.start();
        EXPECT_TRUE(allowed.wait_connected(10s)) << allowed.state_detail();
    }
    {
        // An empty client id; the port is never used because this session is never started.
        WatchSession session(settings_for(1883, ""), {});
        EXPECT_EQ(session.client_id().rfind("watch-", 0), 0u);
        // "watch-" plus eight more characters makes 14 in all; a second session with the same
        // settings gets a different id, so an id is generated for each session.
        EXPECT_EQ(session.client_id().size(), 14u);
        EXPECT_NE(WatchSession(settings_for(1883, ""), {}).client_id(), session.client_id());
    }
}

}  // namespace
}  // namespace tessera::broker
