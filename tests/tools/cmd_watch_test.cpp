// cfg2093 watch against a real mosquitto on 127.0.0.1 and a converter simulated by a client
// that publishes the project's rows while the command runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "mqtt_topics/topic_file.h"
#include "pargen/pargen_file.h"
#include "run_command.h"
#include "support/mqtt_broker.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tessera {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;
using testing::wait_until;

// Sizes the row to publish_column::Count, sets topic and template, and sets QoS 1 and not
// retained; the other columns stay empty.
TopicRow publish_row(const char* topic, const char* template_text) {
    TopicRow row(publish_column::Count);
    row[publish_column::Topic] = topic;
    row[publish_column::Template] = template_text;
    row[publish_column::QoS] = "1";
    row[publish_column::Retained] = "N";
    return row;
}

class WatchCommand : public ::testing::Test {
protected:
    TempDir scratch;
    TempDir project;

    void save(int port, const std::vector<TopicRow>& publish_rows, const std::string& password = {}) {
        TParGenSettings s = TParGenSettings::new_project();
        s.set_text("MQTT_Server_URL", "127.0.0.1");
        s.set_text("MQTT_Server_Port", std::to_string(port));
        s.set_text("MQTT_Client_ID", "plant-gw");
        s.set_text("MQTT_WillFlag", "1");
        s.set_text("MQTT_Will_Topic_Name", "gw/status");
        s.set_text("MQTT_Will_Message", "offline");
        if (!password.empty()) {
            s.set_text("MQTT_Username", "plant");
            s.set_text("MQTT_Password", password);
        }
        save_pargen_file(project / "ParGen.xml", s);
        TopicTables tables;
        // Only publish rows are added; the other tables stay empty.
        for (const TopicRow& row : publish_rows) tables.publish.append_row(row);
        save_topic_file(project / "MQTT_Set_Topic.xml", tables);
    }
    // Runs cfg2093 watch on the quoted project folder with the options, from scratch.
    testing::SplitOutput run(const std::string& options) {
        return testing::run_cfg2093(
            scratch.path(), "watch " + testing::shell_quoted(project.path().string()) + " " + options);
    }
};

// Publishes on the topics, one after the other, until it is destroyed.
class Publisher {
public:
    // The client connects as plant-gw, the project's own client ID. The thread publishes every
    // message in order, waiting for each acknowledgement, then sleeps 50 ms and repeats until
    // stop_ is set.
    Publisher(int port, std::vector<std::pair<std::string, std::string>> messages)
        : client_(port, "plant-gw"), thread_([this, messages] {
              while (!stop_) {
                  for (const auto& [topic, payload] : messages) client_.publish_acknowledged(topic, payload);
                  std::this_thread::sleep_for(50ms);  // the converter's timer
              }
          }) {}
    // Setting stop_ ends the loop after the current round, and join waits for that. Members are
    // destroyed only after this body, so client_ outlives the thread's last use of it.
    ~Publisher() {
        stop_ = true;
        thread_.join();
    }

private:
    testing::WatchClient client_;
    // Atomic because the destructor writes it on one thread while the loop reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(WatchCommand, PrintsTheVerdictsAndRequireAllFailsOnASilentRowOrAMisfit) {
    testing::TestBroker broker;
    // The temp template fits the payload that is sent. The state template needs a "STATE=" prefix,
    // which "bad" lacks. The silent row gets no message at all.
    save(broker.port(),
         {publish_row("gw/line1/temp", "{\"t\":$VALUE$}"), publish_row("gw/line1/state", "STATE=$VALUE$"),
          publish_row("gw/line1/silent", "$VALUE$")});
    // The publisher also sends on gw/line1/tmep, which matches no row, so that topic shows up
    // under the catch-all.
    Publisher converter(broker.port(),
                        {{"gw/line1/temp", "{\"t\":21}"}, {"gw/line1/state", "bad"}, {"gw/line1/tmep", "1"}});

    testing::SplitOutput result = run("--seconds 1");
    // Without --require-all, a silent row and a misfit are reported, but the exit code stays 0.
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;  // verdicts do not change the status
    EXPECT_EQ(result.err, "");
    // The watcher uses the project's client ID with "-watch" appended, so it does not clash with
    // the publisher's plant-gw.
    EXPECT_TRUE(result.out.starts_with("Watching 127.0.0.1 port " + std::to_string(broker.port()) +
                                       " as \"plant-gw-watch\": "))
        << result.out;
    EXPECT_NE(result.out.find("Direction  Row  Topic"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("gw/line1/silent  0"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("never seen"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("does not fit ("), std::string::npos) << result.out;
    // The catch-all subscription gw/line1/# heads the list of topics that were seen but fit no
    // row.
    EXPECT_NE(result.out.find("\nTopics that match no row (gw/line1/#):\n  gw/line1/tmep  "),
              std::string::npos)
        << result.out;

    // The same publisher is still running. With --require-all, the silent row and the misfit make
    // the exit code 1, and --json gives the same verdicts as fields.
    result = run("--seconds 1 --require-all --json");
    EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
    EXPECT_NE(result.out.find(R"("client_id": "plant-gw-watch", "catch_all": "gw/line1/#")"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(R"("row": 1, "topic": "gw/line1/temp")"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(R"("last_payload": "{\"t\":21}")"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(R"("template": "fits")"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(R"("template": "does not fit")"), std::string::npos) << result.out;
    // Rows are numbered from 1 in file order. A row never seen has 0 messages and a null
    // last_payload.
    EXPECT_NE(result.out.find(R"("row": 3, "topic": "gw/line1/silent", "messages": 0, "last_payload": null)"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(R"({"topic": "gw/line1/tmep", "messages": )"), std::string::npos) << result.out;

    // Every publish row seen and fitting: --require-all passes.
    save(broker.port(),
         {publish_row("gw/line1/temp", "{\"t\":$VALUE$}"), publish_row("gw/line1/state", "$VALUE$")});
    result = run("--seconds 1 --require-all");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    // A template that is only $VALUE$ is reported as taking any payload.
    EXPECT_NE(result.out.find("any payload"), std::string::npos) << result.out;
}

TEST_F(WatchCommand, ExitsTwoWhenItCannotWatchAndNeverShowsThePassword) {
    // The project folder is still empty; failing to set up the watch exits 2 with nothing on
    // stdout.
    testing::SplitOutput result = run("--seconds 1");
    EXPECT_EQ(result.exit_code, 2);  // no ParGen.xml
    EXPECT_EQ(result.out, "");

    // free_loopback_port gives a port that nothing listens on, so the connection fails.
    save(testing::free_loopback_port(), {publish_row("gw/a", "$VALUE$")}, "s3cret-pass");
    result = run("--seconds 1");
    EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
    EXPECT_NE(result.err.find("cfg2093 watch: cannot watch the broker: "), std::string::npos) << result.err;

    testing::BrokerConfig config;
    config.users = {{"plant", "right-pass"}};
    // This broker accepts only user plant with a password other than the one just saved.
    testing::TestBroker broker(config);
    save(broker.port(), {publish_row("gw/a", "$VALUE$")}, "s3cret-pass");
    result = run("--seconds 1 --json");
    EXPECT_EQ(result.exit_code, 2) << result.out << result.err;
    EXPECT_NE(result.err.find("refused"), std::string::npos) << result.err;
    // Neither stream may show the password that was sent.
    EXPECT_EQ((result.out + result.err).find("s3cret-pass"), std::string::npos);

    save(broker.port(), {publish_row("gw/a", "$VALUE$")}, "right-pass");
    // A fractional duration is accepted. With the matching password the run exits 0, and that
    // password appears nowhere in the output either.
    result = run("--seconds 0.2 --json");
    EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
    EXPECT_EQ((result.out + result.err).find("right-pass"), std::string::npos);

    // No options, --seconds without a value, zero, a non-number and an unknown option are each
    // refused with exit 2 and empty stdout.
    for (const char* options : {"", "--seconds", "--seconds 0", "--seconds x", "--seconds 1 --bogus"}) {
        result = run(options);
        EXPECT_EQ(result.exit_code, 2) << options;
        EXPECT_EQ(result.out, "") << options;
    }
}

// The project has a will; the watcher connects without one, so killing it publishes nothing.
TEST_F(WatchCommand, AKilledWatcherLeavesNoWillOnTheBroker) {
    testing::TestBroker broker;
    save(broker.port(), {publish_row("gw/line1/temp", "$VALUE$")});
    // The listener subscribes to the will topic before the other clients connect, so it records
    // every message published there.
    testing::WatchClient listener(broker.port(), "listener");
    listener.subscribe("gw/status");
    {
        // The listener sees a will when there is one.
        testing::WatchClient with_will(broker.port(), "control", true, "gw/status");
        // The control client has a will on gw/status and drops its connection without
        // disconnecting. The listener receiving "gone" shows that it does see a will when there is
        // one.
        with_will.drop();
        const auto seen = listener.wait_for_message("gw/status");
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].payload, "gone");
    }

    // The watcher is spawned directly instead of through run, so the test holds its pid and can
    // kill it while it is connected.
    std::vector<std::string> args = {TESSERA_BIN_DIR "/cfg2093", "watch", project.path().string(),
                                     "--seconds", "60"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The child gets this process's environment.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The watcher is known to be connected and subscribed once the broker logs its SUBSCRIBE.
    ASSERT_TRUE(wait_until([&] {
        return broker.log().find("Received SUBSCRIBE from plant-gw-watch") != std::string::npos;
    })) << broker.log();
    // SIGKILL gives the watcher no chance to disconnect cleanly, which is the case in which a will
    // would be published.
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Waits until the broker notices the lost connection, which it logs either as a close or as a
    // socket error.
    ASSERT_TRUE(wait_until([&] {
        const std::string log = broker.log();
        return log.find("Client plant-gw-watch closed its connection") != std::string::npos ||
               log.find("Socket error on client plant-gw-watch") != std::string::npos;
    })) << broker.log();

    // A marker published after the watcher is gone gives the test something to wait for.
    testing::WatchClient marker(broker.port(), "marker");
    ASSERT_TRUE(marker.publish_acknowledged("gw/status", "marker"));
    // Messages of the broker arrive in order: once the marker is here, a will would be too.
    ASSERT_TRUE(
        wait_until([&] { return listener.wait_for_message("gw/status", 0ms).back().payload == "marker"; }));
    std::vector<std::string> payloads;
    for (const auto& m : listener.wait_for_message("gw/status", 0ms)) payloads.push_back(m.payload);
    // Only the control client's will and the marker arrive; the killed watcher published nothing.
    EXPECT_EQ(payloads, (std::vector<std::string>{"gone", "marker"}));
}

}  // namespace
}  // namespace tessera
