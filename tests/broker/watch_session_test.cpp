// The watcher against a real mosquitto on 127.0.0.1 and a simulated converter that publishes
// its rows and records what reaches its subscriptions.
#include <gtest/gtest.h>

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "broker/watch_session.h"
#include "support/mqtt_broker.h"
#include "support/topic_rows.h"
#include "support/wait_until.h"

namespace tessera::broker {
namespace {

using namespace std::chrono_literals;
using testing::TestBroker;
using testing::wait_until;

struct Received {
    std::string topic;
    std::string payload;
    int qos = 0;
    bool retained = false;
};

// The converter as the broker sees it: publishes what the test says (on timers too) and
// records every message on the topics it subscribes to, with its QoS.
class SimulatedConverter {
public:
    explicit SimulatedConverter(int port) {
        mosquitto_lib_init();
        mosq_ = mosquitto_new("plant-gw", true, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
            auto& c = *static_cast<SimulatedConverter*>(self);
            std::lock_guard lock(c.mutex_);
            c.connected_ = rc == 0;
            c.changed_.notify_all();
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            auto& c = *static_cast<SimulatedConverter*>(self);
            std::lock_guard lock(c.mutex_);
            ++c.subscribed_;
            c.changed_.notify_all();
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
            auto& c = *static_cast<SimulatedConverter*>(self);
            std::lock_guard lock(c.mutex_);
            c.received_.push_back(Received{
                m->topic,
                std::string(static_cast<const char*>(m->payload), static_cast<std::size_t>(m->payloadlen)),
                m->qos, m->retain});
            c.changed_.notify_all();
        });
        EXPECT_EQ(mosquitto_connect(mosq_, "127.0.0.1", port, 30), MOSQ_ERR_SUCCESS);
        mosquitto_loop_start(mosq_);
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(changed_.wait_for(lock, 5s, [&] { return connected_; }));
    }
    ~SimulatedConverter() {
        stop_timers();
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }

    void subscribe(const std::string& filter) {
        std::unique_lock lock(mutex_);
        const int before = subscribed_;
        lock.unlock();
        mosquitto_subscribe(mosq_, nullptr, filter.c_str(), 2);
        lock.lock();
        EXPECT_TRUE(changed_.wait_for(lock, 5s, [&] { return subscribed_ > before; }));
    }
    void publish(const std::string& topic, const std::string& payload, bool retained = false, int qos = 1) {
        mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                          qos, retained);
    }
    // Publishes payload(n) every `period` from now until the converter goes away.
    void every(std::chrono::milliseconds period, const std::string& topic,
               std::function<std::string(int)> payload) {
        timers_.emplace_back([this, period, topic, payload] {
            auto next = std::chrono::steady_clock::now();
            for (int n = 0; !stop_; ++n) {
                publish(topic, payload(n));
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }
    void stop_timers() {
        stop_ = true;
        for (std::thread& t : timers_) t.join();
        timers_.clear();
    }
    std::vector<Received> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }
    bool wait_received(std::size_t count, std::chrono::milliseconds limit = 5s) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return received_.size() >= count; });
    }

private:
    mosquitto* mosq_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool connected_ = false;
    int subscribed_ = 0;
    std::vector<Received> received_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> timers_;
};

TParGenSettings settings_for(int port, const std::string& client_id = "plant-gw") {
    TParGenSettings s = TParGenSettings::new_project();
    s.set_text("MQTT_Server_URL", "127.0.0.1");
    s.set_text("MQTT_Server_Port", std::to_string(port));
    s.set_text("MQTT_Client_ID", client_id);
    s.set_text("MQTT_WillFlag", "1");
    s.set_text("MQTT_Will_Topic_Name", "gw/line1/status");
    s.set_text("MQTT_Will_Message", "offline");
    return s;
}

TopicTables converter_tables() {
    TopicTables tables;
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
        session.read([&](const WatchTable& t) { ok = done(t); });
        return ok;
    });
}

TEST(WatchSession, WatchesTheConverterRowByRow) {
    TestBroker broker;
    SimulatedConverter converter(broker.port());
    converter.subscribe("gw/line1/cmd/#");
    // A retained state from before the watch, which the broker hands over on subscribing.
    converter.publish("gw/line1/state", "running", true);

    WatchSession session(settings_for(broker.port()), watch_rows(converter_tables()));
    EXPECT_EQ(session.client_id(), "plant-gw-watch");
    session.start();
    ASSERT_TRUE(session.wait_connected(10s)) << session.state_detail();
    ASSERT_TRUE(session.wait_subscribed(10s));
    EXPECT_TRUE(session.subscription_problems().empty());
    EXPECT_EQ(session.catch_all_filter(), "gw/line1/#");
    EXPECT_NE(broker.log().find("as plant-gw-watch (p5, c1, k30)"), std::string::npos) << broker.log();

    converter.every(200ms, "gw/line1/temp", [](int n) { return "{\"t\":" + std::to_string(n) + "}"; });
    converter.publish("gw/line1/tmep", "{\"t\":1}");  // a mistyped topic
    converter.publish("gw/line1/state", "STATE=ok", true);

    ASSERT_TRUE(wait_for_table(session, [](const WatchTable& t) {
        return t.stats()[0].messages >= 6 && t.stats()[1].messages >= 2 && !t.unmatched().empty();
    })) << session.state_detail();

    session.read([](const WatchTable& t) {
        const RowVerdicts temp = verdicts_of(t.rows()[0], t.stats()[0]);
        EXPECT_EQ(temp.template_fit, TemplateFit::Fits);
        EXPECT_EQ(temp.retained, RetainedVerdict::AsConfigured);
        EXPECT_EQ(temp.period, PeriodVerdict::AsSet) << (temp.median_ms ? *temp.median_ms : -1);
        EXPECT_EQ(t.stats()[0].payloads[0].qos, 1);

        const RowVerdicts state = verdicts_of(t.rows()[1], t.stats()[1]);
        EXPECT_EQ(state.template_fit, TemplateFit::DoesNotFit);  // "running" does not start with "STATE="
        EXPECT_EQ(t.stats()[1].misfits, 1u);
        EXPECT_EQ(state.retained, RetainedVerdict::AsConfigured);  // a live retained message keeps its flag
        EXPECT_EQ(t.stats()[1].retained_messages, 2u);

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
    session.read([](const WatchTable& t) { EXPECT_EQ(t.stats()[2].messages, 2u); });

    // Pause: nothing is counted; Clear forgets what was seen.
    session.set_paused(true);
    session.clear();
    converter.publish("gw/line1/silent", "2");
    converter.publish("gw/line1/tmep", "2");
    ASSERT_TRUE(wait_until([&] { return session.not_counted() == 2; }));
    session.set_paused(false);
    converter.publish("gw/line1/tmep", "3");
    ASSERT_TRUE(wait_for_table(session, [](const WatchTable& t) { return !t.unmatched().empty(); }));
    session.read([&](const WatchTable& t) {
        EXPECT_EQ(t.stats()[2].messages, 0u);
        EXPECT_EQ(t.unmatched().begin()->second.messages, 1u);
        EXPECT_EQ(t.unmatched().begin()->second.last.bytes, "3");
    });

    // Nothing the watcher did reached the converter's subscriptions.
    EXPECT_TRUE(converter.received().empty());
    session.stop();
    EXPECT_EQ(session.state(), WatchState::Stopped);
}

TEST(WatchSession, TestValueOnlyAfterConfirmationWithTheRowsTopicAndQos) {
    TestBroker broker;
    SimulatedConverter converter(broker.port());
    converter.subscribe("gw/line1/cmd/#");
    const std::vector<WatchRow> rows = watch_rows(converter_tables());
    WatchSession session(settings_for(broker.port()), rows);
    session.start();
    ASSERT_TRUE(session.wait_subscribed(10s)) << session.state_detail();

    const std::size_t speed = 3;
    const std::size_t filter = 4;
    EXPECT_NE(session.test_value_refusal(0), "");       // a publish row
    EXPECT_NE(session.test_value_refusal(filter), "");  // a wildcard
    EXPECT_EQ(session.test_value_refusal(speed), "");
    const std::string payload = template_with_value(rows[speed].template_text, "12");
    EXPECT_NE(session.send_test_value(speed, payload, false), "");
    EXPECT_NE(session.send_test_value(filter, "1", true), "");
    EXPECT_EQ(session.test_value_status().state, TestValueState::None);

    ASSERT_EQ(session.send_test_value(speed, payload, true), "");
    ASSERT_TRUE(converter.wait_received(1));
    const std::vector<Received> got = converter.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].topic, "gw/line1/cmd/speed");
    EXPECT_EQ(got[0].payload, "{\"speed\":12}");
    EXPECT_EQ(got[0].qos, 2);
    EXPECT_FALSE(got[0].retained);  // a test value never stays on the broker
    ASSERT_TRUE(wait_until([&] { return session.test_value_status().state != TestValueState::Pending; }));
    EXPECT_EQ(session.test_value_status().state, TestValueState::Sent) << session.test_value_status().detail;
    // The watcher does not count its own message.
    session.read([&](const WatchTable& t) { EXPECT_EQ(t.stats()[speed].messages, 0u); });
}

TEST(WatchSession, FailsWhenTheBrokerCannotBeReachedOrRefuses) {
    {
        WatchSession session(settings_for(testing::free_loopback_port()), {});
        session.start();
        EXPECT_FALSE(session.wait_connected(10s));
        EXPECT_EQ(session.state(), WatchState::Failed);
        EXPECT_NE(session.state_detail(), "");
    }
    {
        testing::BrokerConfig config;
        config.users = {{"plant", "right-pass"}};
        TestBroker broker(config);
        TParGenSettings s = settings_for(broker.port());
        s.set_text("MQTT_Username", "plant");
        s.set_text("MQTT_Password", "wrong-pass");
        WatchSession session(s, watch_rows(converter_tables()));
        session.start();
        EXPECT_FALSE(session.wait_connected(10s));
        EXPECT_NE(session.state_detail().find("refused"), std::string::npos) << session.state_detail();
        EXPECT_EQ(session.state_detail().find("wrong-pass"), std::string::npos);

        s.set_text("MQTT_Password", "right-pass");
        WatchSession allowed(s, watch_rows(converter_tables()));
        allowed.start();
        EXPECT_TRUE(allowed.wait_connected(10s)) << allowed.state_detail();
    }
    {
        WatchSession session(settings_for(1883, ""), {});
        EXPECT_EQ(session.client_id().rfind("watch-", 0), 0u);
        EXPECT_EQ(session.client_id().size(), 14u);
        EXPECT_NE(WatchSession(settings_for(1883, ""), {}).client_id(), session.client_id());
    }
}

}  // namespace
}  // namespace tessera::broker
