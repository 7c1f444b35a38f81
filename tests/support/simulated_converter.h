#pragma once

// The converter as the broker sees it, for the watch's tests: an MQTT client on its own
// network thread that publishes what the test says (on timers too) and records every message
// on the topics it subscribes to, with its QoS (POSIX only, like the test broker).
#ifndef _WIN32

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

namespace tessera::testing {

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
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [&] { return connected_; }));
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
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(5), [&] { return subscribed_ > before; }));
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
    bool wait_received(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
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

}  // namespace tessera::testing

#endif  // !_WIN32
