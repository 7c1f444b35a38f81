// The connection test against a real mosquitto on 127.0.0.1, with certificates made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "broker/connection_test.h"
#include "support/mqtt_broker.h"
#include "support/broker_settings.h"
#include "support/temp_dir.h"
#include "support/test_certificates.h"

namespace tessera::broker {
namespace {

using namespace std::chrono_literals;
using testing::BrokerConfig;
using testing::Pem;
using testing::TestBroker;
using testing::WatchClient;

// Builds project settings for the loopback broker on port, with a keep alive of 60 s that the
// CONNECT detail and the broker's log are checked against.
TParGenSettings settings_for(int port, const std::string& client_id = "plant-gw") {
    TParGenSettings s = testing::local_broker_settings(port, client_id);
    s.set_text("MQTT_Keep_Alive", "60");
    return s;
}

// One letter per step: P passed, F failed, S skipped, - not run.
std::string outcomes(const ConnectionReport& report) {
    std::string letters;
    // Indexes the letters by the outcome's numeric value, so the enum order must stay passed,
    // failed, skipped, not run. Steps come in report order: Resolve, Tcp, Tls, Connect, Connack,
    // an optional Publish, then Disconnect; "PPSF--" thus fails at Connect.
    for (const StepResult& s : report.steps) letters += "PFS-"[static_cast<int>(s.outcome)];
    return letters;
}

std::string detail_of(const ConnectionReport& report, Step step) {
    // find gives null for a step the report does not hold, such as Publish when the connection
    // message was not asked for.
    const StepResult* s = report.find(step);
    return s == nullptr ? "(no such step)" : s->detail;
}

// Default options with only the time limit changed.
ConnectionTestOptions options_with(std::chrono::milliseconds timeout = 5s) {
    ConnectionTestOptions o;
    o.timeout = timeout;
    return o;
}

TEST(ConnectionTest, PlainConnectionPassesEveryStepUnderTheTestClientId) {
    TestBroker broker;
    const ConnectionReport report = run_connection_test(settings_for(broker.port()), options_with());
    // TLS is off, so the third step is skipped; on failure the CONNACK detail is printed.
    EXPECT_EQ(outcomes(report), "PPSPPP") << detail_of(report, Step::Connack);
    EXPECT_TRUE(report.connected());
    EXPECT_EQ(report.failure(), nullptr);
    // Without exact_client_id the test connects as the project's client ID with "-test" appended.
    EXPECT_EQ(report.client_id, "plant-gw-test");
    EXPECT_EQ(detail_of(report, Step::Tls), "TLS is not enabled");
    EXPECT_EQ(detail_of(report, Step::Connect),
              "CONNECT with client ID \"plant-gw-test\", clean session, keep alive 60 s");
    // c1 and k60 in the broker's log are the clean session flag and the keep alive as the broker
    // received them.
    EXPECT_NE(broker.log().find("as plant-gw-test (p2, c1, k60)"), std::string::npos) << broker.log();
}

// The caller may start the clock before reading the project and its TLS texts: time spent
// there counts against the limit.
TEST(ConnectionTest, TheTimeLimitCountsFromTheGivenStart) {
    TestBroker broker;
    ConnectionTestOptions o = options_with(2s);
    // The clock starts 2 s back with a 2 s limit, so the deadline has already passed and the run
    // must end in a time-out.
    o.started = Deadline::Clock::now() - 2s;
    const ConnectionReport report = run_connection_test(settings_for(broker.port()), o);
    ASSERT_NE(report.failure(), nullptr) << outcomes(report);
    EXPECT_NE(report.failure()->detail.find("timed out after 2 s"), std::string::npos) << report.failure()->detail;

    // Starting now leaves the full 2 s, and the same broker then connects.
    o.started = Deadline::Clock::now();
    EXPECT_TRUE(run_connection_test(settings_for(broker.port()), o).connected());
}

TEST(ConnectionTest, UserNameAndPasswordAreSentAndARefusalIsNamed) {
    BrokerConfig config;
    // The password holds & and <, characters that must reach the broker unchanged for the first
    // case to pass.
    config.users = {{"gateway", "p&ss<word"}};
    TestBroker broker(config);
    struct Case {
        const char* user;
        const char* password;
        const char* outcomes;
        const char* connack;
    };
    // A wrong password or no credentials at all fail at CONNACK with different hints. A password
    // with no user name stops at Connect before anything is sent, and its detail is checked after
    // the loop.
    for (const Case& c : {
             Case{"gateway", "p&ss<word", "PPSPPP", "connection accepted"},
             Case{"gateway", "wrong", "PPSPF-",
                  "not authorised (the broker refused the user \"gateway\": check the user name, the password and the "
                  "broker's access rules)"},
             Case{"", "", "PPSPF-", "not authorised (the broker may want a user name and password)"},
             Case{"", "p&ss<word", "PPSF--", ""},
         }) {
        TParGenSettings s = settings_for(broker.port());
        s.set_text("MQTT_Username", c.user);
        s.set_text("MQTT_Password", c.password);
        const ConnectionReport report = run_connection_test(s, options_with());
        EXPECT_EQ(outcomes(report), c.outcomes) << c.user << "/" << c.password;
        // An empty connack text marks a case where the CONNACK step never runs, so there is no
        // detail to compare.
        if (*c.connack != '\0') {
            EXPECT_EQ(detail_of(report, Step::Connack), c.connack) << c.user << "/" << c.password;
        }
    }
    TParGenSettings s = settings_for(broker.port());
    s.set_text("MQTT_Password", "p&ss<word");
    EXPECT_EQ(detail_of(run_connection_test(s, options_with()), Step::Connect),
              "a password without a user name cannot be sent with MQTT 3.1.1");
}

TEST(ConnectionTest, NobodyListeningIsAConnectionRefused) {
    // Nothing listens on the free port, so the TCP step is refused and no later step runs.
    const int port = testing::free_loopback_port();
    const ConnectionReport report = run_connection_test(settings_for(port), options_with());
    EXPECT_EQ(outcomes(report), "PF----");
    EXPECT_EQ(detail_of(report, Step::Tcp), "connection refused");
    EXPECT_EQ(report.failure()->step, Step::Tcp);
}

TEST(ConnectionTest, AListenerThatNeverAnswersTimesOutAtTheStepItHangsIn) {
    // SilentListener accepts TCP connections but never sends anything, so the run hangs at the
    // first step that waits for a reply.
    testing::SilentListener silent;
    TParGenSettings s = settings_for(silent.port());
    ConnectionReport report = run_connection_test(s, options_with(500ms));
    EXPECT_EQ(outcomes(report), "PPSPF-");
    // The 500 ms limit is written as 0.5 s in the detail.
    EXPECT_EQ(detail_of(report, Step::Connack), "timed out after 0.5 s waiting for CONNACK");

    // With TLS on, the first wait is the handshake, so the failure moves to the TLS step and
    // CONNECT is never sent.
    s.set_text("TLS_Enable", "1");
    report = run_connection_test(s, options_with(500ms));
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls), "timed out after 0.5 s waiting for the TLS handshake");
}

TEST(ConnectionTest, ACancelledTestStopsAtItsCurrentWait) {
    // The listener never answers, so the test waits for CONNACK until the user cancels from
    // another thread, as the dialog does; the cancel is sent once that step has started.
    testing::SilentListener silent;
    std::atomic<bool> cancel{false};
    std::promise<void> connack_started;
    std::vector<Step> started;  // the skipped TLS step never starts
    ConnectionTestOptions o = options_with(30s);
    o.cancel = &cancel;
    // step_started is called as each step begins; reaching Connack fulfils the promise, and the
    // stopper thread then sets cancel.
    o.step_started = [&](Step step) {
        started.push_back(step);
        if (step == Step::Connack) connack_started.set_value();
    };
    std::thread stopper([&cancel, connack = connack_started.get_future()] {
        connack.wait();
        cancel = true;
    });
    const auto begun = std::chrono::steady_clock::now();
    const ConnectionReport report = run_connection_test(settings_for(silent.port()), o);
    const auto took = std::chrono::steady_clock::now() - begun;
    const bool reached_connack = std::find(started.begin(), started.end(), Step::Connack) != started.end();
    // If CONNACK was never reached, the promise would stay unset and stopper.join would block
    // forever.
    if (!reached_connack) connack_started.set_value();  // lets the stopper end
    stopper.join();
    EXPECT_EQ(started, (std::vector<Step>{Step::Resolve, Step::Tcp, Step::Connect, Step::Connack}));
    EXPECT_EQ(outcomes(report), "PPSPF-");
    EXPECT_EQ(detail_of(report, Step::Connack), "cancelled");
    // A wait that overlooked the cancel would still end "cancelled" (the cancel is named before
    // the time-out), but only once the time-out had passed.
    EXPECT_LT(took, o.timeout) << "the test waited out its time-out";
}

TEST(ConnectionTest, ServerAndPortAreCheckedBeforeAnythingIsSent) {
    struct Case {
        const char* server;
        const char* port;
        const char* detail;
    };
    for (const Case& c : {
             Case{"", "1883", "no server address is set"},
             Case{"127.0.0.1", "", "the server port \"\" is not a number from 1 to 65535"},
             Case{"127.0.0.1", "0", "the server port \"0\" is not a number from 1 to 65535"},
             Case{"127.0.0.1", "70000", "the server port \"70000\" is not a number from 1 to 65535"},
             Case{"127.0.0.1", "18 83", "the server port \"18 83\" is not a number from 1 to 65535"},
         }) {
        // The port is overwritten by each case, so nothing is contacted; both values are checked
        // in the Resolve step.
        TParGenSettings s = settings_for(1883);
        s.set_text("MQTT_Server_URL", c.server);
        s.set_text("MQTT_Server_Port", c.port);
        const ConnectionReport report = run_connection_test(s, options_with());
        EXPECT_EQ(outcomes(report), "F-----") << c.port;
        EXPECT_EQ(detail_of(report, Step::Resolve), c.detail);
    }
}

TEST(ConnectionTest, AnUnknownHostIsNoSuchHost) {
    // The resolver is replaced: a real look-up of an unknown name would ask a name server.
    ConnectionTestOptions o = options_with();
    std::string asked;
    // The fake records the host it was asked for and returns no addresses with an error text,
    // which becomes the Resolve detail.
    o.resolver = [&](const std::string& host, std::uint16_t, const Deadline&) {
        asked = host;
        return Resolution{{}, "no such host"};
    };
    TParGenSettings s = settings_for(1883);
    s.set_text("MQTT_Server_URL", "broker.plant.invalid");
    const ConnectionReport report = run_connection_test(s, o);
    EXPECT_EQ(asked, "broker.plant.invalid");
    EXPECT_EQ(outcomes(report), "F-----");
    EXPECT_EQ(detail_of(report, Step::Resolve), "no such host");
}

TEST(ConnectionTest, ConnectSettingsThatCannotGoOutStopAtConnect) {
    TestBroker broker;
    struct Case {
        const char* key;
        const char* value;
        const char* detail;
    };
    for (const Case& c : {
             Case{"MQTT_Keep_Alive", "sixty", "the keep alive \"sixty\" is not a number of seconds from 0 to 65535"},
             Case{"MQTT_Keep_Alive", "65536", "the keep alive \"65536\" is not a number of seconds from 0 to 65535"},
             Case{"MQTT_Will_Topic_Name", "", "the will is set but its topic name is empty"},
             Case{"MQTT_Will_Topic_Name", "plant/#", "the will topic \"plant/#\" is not a valid topic name"},
         }) {
        TParGenSettings s = settings_for(broker.port());
        // The will is switched on with a valid topic, so each case breaks exactly one value. TCP
        // still passes, and the run stops at Connect before CONNECT goes out; "#" is an MQTT
        // wildcard, not allowed in a topic name.
        s.set_flag(pargen::field("MQTT_WillFlag"), true);
        s.set_text("MQTT_Will_Topic_Name", "plant/gw/status");
        s.set_text(c.key, c.value);
        const ConnectionReport report = run_connection_test(s, options_with());
        EXPECT_EQ(outcomes(report), "PPSF--") << c.value;
        EXPECT_EQ(detail_of(report, Step::Connect), c.detail);
    }
}

TEST(ConnectionTest, TheWillIsSentButNotPublishedAfterTheCleanDisconnect) {
    TestBroker broker;
    // The watcher subscribes to everything below plant/gw, so it would see any will the test
    // caused.
    WatchClient watcher(broker.port(), "watcher");
    watcher.subscribe("plant/gw/#");
    TParGenSettings s = settings_for(broker.port());
    s.set_flag(pargen::field("MQTT_WillFlag"), true);
    s.set_text("MQTT_Will_Topic_Name", "plant/gw/status");
    s.set_text("MQTT_Will_Message", "offline");
    s.set_text("MQTT_Will_QoS", "1");
    const ConnectionReport report = run_connection_test(s, options_with());
    ASSERT_EQ(outcomes(report), "PPSPPP") << detail_of(report, Step::Connack);
    EXPECT_EQ(detail_of(report, Step::Connect),
              "CONNECT with client ID \"plant-gw-test\", clean session, keep alive 60 s, will on \"plant/gw/status\" (QoS 1)");
    EXPECT_EQ(detail_of(report, Step::Disconnect), "DISCONNECT sent, connection closed cleanly; the will was not published");
    // The 7 bytes are the "offline" payload, showing that the will went out with CONNECT even
    // though it was never published.
    EXPECT_NE(broker.log().find("Will message specified (7 bytes)"), std::string::npos) << broker.log();

    // A marker sent after the test reaches the watcher after anything the test caused.
    WatchClient marker(broker.port(), "marker");
    ASSERT_TRUE(marker.publish_acknowledged("plant/gw/marker", "done"));
    const std::vector<testing::ReceivedMessage> seen = watcher.wait_for_message("plant/gw/marker");
    // Receiving only the marker shows the clean disconnect published no will.
    ASSERT_EQ(seen.size(), 1u) << seen.front().topic;
    EXPECT_EQ(seen[0].topic, "plant/gw/marker");

    // The watcher does see a will when a client with one vanishes without DISCONNECT.
    WatchClient vanishing(broker.port(), "vanishing", true, "plant/gw/status");
    // drop closes the connection without DISCONNECT, so the broker publishes the will. The
    // watcher's list then holds the earlier marker followed by the will.
    vanishing.drop();
    const std::vector<testing::ReceivedMessage> after = watcher.wait_for_message("plant/gw/status");
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].payload, "gone");
}

TEST(ConnectionTest, TheDeviceKeepsItsSessionUnlessItsOwnIdIsAskedFor) {
    TestBroker broker;
    WatchClient device(broker.port(), "plant-gw", false);
    TParGenSettings s = settings_for(broker.port(), "plant-gw");

    // The "-test" suffix lets the test connect beside the device, which stays connected and can
    // still publish.
    ConnectionReport report = run_connection_test(s, options_with());
    ASSERT_EQ(outcomes(report), "PPSPPP");
    EXPECT_EQ(report.client_id, "plant-gw-test");
    EXPECT_TRUE(device.publish_acknowledged("plant/gw/alive", "1")) << "the device is still connected";
    EXPECT_TRUE(device.connected());

    ConnectionTestOptions exact = options_with();
    // exact_client_id makes the test take the device's own ID. The broker drops the device, and
    // the session is resumed rather than cleaned.
    exact.exact_client_id = true;
    report = run_connection_test(s, exact);
    ASSERT_EQ(outcomes(report), "PPSPPP");
    EXPECT_EQ(report.client_id, "plant-gw");
    EXPECT_FALSE(report.clean_session) << "the device's own session is resumed, not wiped";
    EXPECT_TRUE(device.wait_disconnected()) << "the broker drops the device for the test";
}

TEST(ConnectionTest, TheConnectionMessageIsPublishedOnlyWhenAsked) {
    TestBroker broker;
    TParGenSettings s = settings_for(broker.port());
    // The project asks for a retained connection message, but the test publishes it only when
    // publish_connection_message is set in the options.
    s.set_flag(pargen::field("MQTT_PublishTopicConnection"), true);
    s.set_text("MQTT_Connection_Topic_Name", "plant/gw/hello");
    s.set_text("MQTT_Connection_Message", "online");
    s.set_flag(pargen::field("MQTT_Connection_Retained"), true);

    ConnectionReport report = run_connection_test(s, options_with());
    EXPECT_EQ(outcomes(report), "PPSPPP") << "no publish step unless asked";
    {
        // A retained message would reach a new subscriber at once, ahead of the marker, so seeing
        // only the marker shows nothing was retained.
        WatchClient late(broker.port(), "late");
        late.subscribe("plant/gw/#");
        WatchClient marker(broker.port(), "marker");
        ASSERT_TRUE(marker.publish_acknowledged("plant/gw/marker", "x"));
        const auto seen = late.wait_for_message("plant/gw/marker");
        ASSERT_EQ(seen.size(), 1u) << "no retained connection message before asking: " << seen[0].topic;
    }

    ConnectionTestOptions asked = options_with();
    asked.publish_connection_message = true;
    report = run_connection_test(s, asked);
    EXPECT_EQ(outcomes(report), "PPSPPPP");
    // "online" is 6 bytes; QoS 0 is expected because no QoS is set for this message.
    EXPECT_EQ(detail_of(report, Step::Publish), "published 6 bytes on \"plant/gw/hello\" (retained) with QoS 0");
    WatchClient late(broker.port(), "late");
    late.subscribe("plant/gw/hello");
    const auto seen = late.wait_for_message("plant/gw/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].payload, "online");
    EXPECT_TRUE(seen[0].retained);

    // With the option on but the project flag off, the Publish step is skipped, and a skip does
    // not count as a failure.
    s.set_flag(pargen::field("MQTT_PublishTopicConnection"), false);
    report = run_connection_test(s, asked);
    EXPECT_EQ(outcomes(report), "PPSPPSP");
    EXPECT_TRUE(report.connected());
    EXPECT_EQ(report.failure(), nullptr);
}

// TLS: one authority signs the broker's and the client's certificates.
class TlsConnection : public ::testing::Test {
protected:
    // One authority with server and client certificates is made once for the whole suite and
    // deleted after its last test.
    static void SetUpTestSuite() { pki = new testing::TestPki(testing::make_test_pki()); }
    static void TearDownTestSuite() { delete pki; }

    // Makes a TLS broker with the given certificate and key that trusts client certificates signed
    // by the suite's authority; require_certificate makes a client certificate mandatory.
    static BrokerConfig tls_broker(bool require_certificate, const Pem& server) {
        BrokerConfig c;
        c.tls = true;
        c.certificate = server.certificate;
        c.key = server.key;
        c.client_authority = pki->authority.certificate;
        c.require_certificate = require_certificate;
        return c;
    }

    // Project settings that turn TLS on and verify the broker against the suite's authority
    // certificate.
    TParGenSettings tls_settings(int port) const {
        TParGenSettings s = settings_for(port);
        s.set_text("TLS_Enable", "1");
        s.set_text("TLS_En_Server_Auth", "1");
        s.set_text("TLS_Server_Auth_Certificate", pki->authority.certificate);
        return s;
    }

    static void use_client_certificate(TParGenSettings& s, const Pem& client) {
        s.set_text("TLS_En_Client_Auth", "1");
        s.set_text("TLS_Client_Auth_Certificate", client.certificate);
        s.set_text("TLS_Client_Auth_Key", client.key);
    }

    // Runs the test with its private folder made in scratch, which must be empty afterwards.
    ConnectionReport run(const TParGenSettings& s) {
        ConnectionTestOptions o = options_with();
        o.scratch_parent = scratch.path();
        ConnectionReport report = run_connection_test(s, o);
        EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "certificate and key files left behind";
        return report;
    }

    static testing::TestPki* pki;
    testing::TempDir scratch;
};
testing::TestPki* TlsConnection::pki = nullptr;

TEST_F(TlsConnection, TheServerIsVerifiedAgainstTheProjectCertificate) {
    TestBroker broker(tls_broker(false, pki->server));
    TParGenSettings s = tls_settings(broker.port());
    ConnectionReport report = run(s);
    EXPECT_EQ(outcomes(report), "PPPPPP") << detail_of(report, Step::Tls) << " / " << detail_of(report, Step::Connack);
    EXPECT_NE(detail_of(report, Step::Tls).find("server certificate \"CN=127.0.0.1\" valid until "), std::string::npos);
    EXPECT_NE(detail_of(report, Step::Tls).find("verified against the project's server certificate"), std::string::npos);

    // A self-signed authority unrelated to the suite's, used as the project's trusted certificate.
    const Pem stranger = testing::make_self_signed({"Other CA", {}, {}, -1, 365, true});
    s.set_text("TLS_Server_Auth_Certificate", stranger.certificate);
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls), "certificate verify failed: self-signed certificate in certificate chain"
                                                " (the broker's certificate does not lead to the project's server certificate)")
        << "the broker sends its authority along, which the project does not trust";

    // With server authentication off, the same untrusted broker is accepted.
    s.set_text("TLS_En_Server_Auth", "0");
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPPPPP") << detail_of(report, Step::Connack);
    EXPECT_NE(detail_of(report, Step::Tls).find("not verified (server authentication is off)"), std::string::npos);

    s.set_text("TLS_En_Server_Auth", "1");
    // A text without a PEM certificate block is refused at the TLS step, with a reason naming the
    // missing BEGIN line.
    s.set_text("TLS_Server_Auth_Certificate", "pasted in the wrong box");
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls),
              "server certificate holds no PEM certificate (no \"-----BEGIN CERTIFICATE-----\" line)");
}

TEST_F(TlsConnection, ASelfSignedOrMisnamedBrokerIsRefusedWithTheReason) {
    const Pem self_signed = testing::make_self_signed({"127.0.0.1", {"127.0.0.1"}, {}, -1, 365, false});
    {
        TestBroker broker(tls_broker(false, self_signed));
        const ConnectionReport report = run(tls_settings(broker.port()));
        EXPECT_EQ(outcomes(report), "PPF---");
        EXPECT_EQ(detail_of(report, Step::Tls),
                  "certificate verify failed: self-signed certificate (the broker's certificate does not lead to the "
                  "project's server certificate)");
    }
    // Signed by the trusted authority but made out for broker.plant, so the chain verifies while
    // the IP address check fails.
    const Pem misnamed = testing::make_issued({"broker.plant", {}, {"broker.plant"}, -1, 365, false}, pki->authority);
    TestBroker broker(tls_broker(false, misnamed));
    const ConnectionReport report = run(tls_settings(broker.port()));
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls), "certificate verify failed: IP address mismatch (the broker's certificate is made out for another name than "
              "the server URL)");
}

TEST_F(TlsConnection, AClientCertificateTheBrokerRequires) {
    TestBroker broker(tls_broker(true, pki->server));
    TParGenSettings s = tls_settings(broker.port());
    use_client_certificate(s, pki->client);
    ConnectionReport report = run(s);
    EXPECT_EQ(outcomes(report), "PPPPPP") << detail_of(report, Step::Tls) << " / " << detail_of(report, Step::Connack);
    EXPECT_NE(detail_of(report, Step::Tls).find("client certificate offered"), std::string::npos);

    // The key encrypted, opened by the test and by the client library with its password.
    s.set_text("TLS_Client_Auth_Key", testing::encrypted_key(pki->client, "k3y pass"));
    s.set_text("TLS_Client_Auth_Key_Password", "k3y pass");
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPPPPP") << detail_of(report, Step::Tls) << " / " << detail_of(report, Step::Connack);

    // A wrong password stops at the TLS step with its own reason, before any handshake.
    s.set_text("TLS_Client_Auth_Key_Password", "k3y");
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls), "client key: wrong key password");

    // The key of another certificate from the same authority no longer matches the client
    // certificate.
    const Pem other = testing::make_issued({"someone", {}, {}, -1, 365, false}, pki->authority);
    s.set_text("TLS_Client_Auth_Key", other.key);
    s.set_text("TLS_Client_Auth_Key_Password", "");
    report = run(s);
    EXPECT_EQ(outcomes(report), "PPF---");
    EXPECT_EQ(detail_of(report, Step::Tls), "client key: key does not match the certificate");

    // Without a client certificate the broker refuses. Only the failure's detail is checked, not
    // which step ends the run.
    s.set_text("TLS_En_Client_Auth", "0");
    report = run(s);
    EXPECT_FALSE(report.connected());
    ASSERT_NE(report.failure(), nullptr);
    EXPECT_NE(report.failure()->detail.find("the broker requires a client certificate"), std::string::npos)
        << report.failure()->detail;
}

}  // namespace
}  // namespace tessera::broker
