#include <gtest/gtest.h>

#include "broker/mqtt_client.h"
#include "broker/report_text.h"
#include "lang/message_table.h"

namespace tessera::broker {
namespace {

using std::chrono::milliseconds;

ConnectionReport refused_report() {
    ConnectionReport r;
    r.server = "broker.plant";
    r.port = "8883";
    r.client_id = "plant-gw-test";
    r.tls = true;
    r.steps = {
        {Step::Resolve, Outcome::Passed, milliseconds(12), "10.0.0.7"},
        {Step::Tcp, Outcome::Passed, milliseconds(3), "connected to 10.0.0.7 port 8883"},
        {Step::Tls, Outcome::Passed, milliseconds(41), "TLSv1.3"},
        {Step::Connect, Outcome::Passed, milliseconds(1), "CONNECT with client ID \"plant-gw-test\""},
        {Step::Connack, Outcome::Failed, milliseconds(1250), "bad user name or password"},
        {Step::Disconnect, Outcome::NotRun, milliseconds(0), ""},
    };
    return r;
}

TEST(ReportText, OneLinePerStepThenTheFailedStep) {
    MessageTable messages;
    messages.Default_Messages();
    EXPECT_EQ(report_text(refused_report(), messages.show()),
              "MQTT Connection Test: broker.plant port 8883, client ID \"plant-gw-test\", TLS\n"
              "1. Resolve server name passed     12 ms  10.0.0.7\n"
              "2. Open TCP connection passed      3 ms  connected to 10.0.0.7 port 8883\n"
              "3. TLS handshake       passed     41 ms  TLSv1.3\n"
              "4. Send MQTT CONNECT   passed      1 ms  CONNECT with client ID \"plant-gw-test\"\n"
              "5. Wait for CONNACK    failed   1250 ms  bad user name or password\n"
              "6. Disconnect          not run\n"
              "Wait for CONNACK: failed: bad user name or password\n");

    ConnectionReport exact = refused_report();
    exact.exact_client_id = true;
    EXPECT_NE(report_text(exact, messages.show()).find("\nwarning: the test used the device's own client ID"),
              std::string::npos);

    // In another language the titles and outcomes are padded to the widest as it words them.
    messages.apply_language_text("STR4283 = Servername aufloesen\nSTR4291 = fehlgeschlagen\n");
    const std::string translated = report_text(refused_report(), messages.show());
    EXPECT_NE(translated.find("\n1. Servername aufloesen passed            12 ms  10.0.0.7\n"),
              std::string::npos)
        << translated;
    EXPECT_NE(
        translated.find("\n5. Wait for CONNACK     fehlgeschlagen  1250 ms  bad user name or password\n"),
        std::string::npos)
        << translated;
    EXPECT_TRUE(translated.ends_with("Wait for CONNACK: fehlgeschlagen: bad user name or password\n"))
        << translated;
}

// The client ID and the details are the project's and the broker's texts: escape sequences,
// CR and LF in them are shown escaped, so they neither drive the terminal nor fake a line.
TEST(ReportText, OutsideTextsAreShownWithTheirControlCharactersEscaped) {
    MessageTable messages;
    messages.Default_Messages();
    ConnectionReport r = refused_report();
    r.client_id = "gw\x1B]0;owned\x07";
    r.steps[4].detail = "refused\r\nConnected: the broker accepted the connection.";
    const std::string text = report_text(r, messages.show());
    EXPECT_NE(text.find("client ID \"gw\\x1B]0;owned\\x07\""), std::string::npos) << text;
    EXPECT_NE(text.find("  refused\\r\\nConnected: the broker accepted the connection.\n6. Disconnect"), std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("Wait for CONNACK: failed: refused\\r\\nConnected: the broker accepted the connection.\n"))
        << text;
}

TEST(ReportText, JsonEscapesEveryTextAndCarriesTheOutcome) {
    ConnectionReport r = refused_report();
    r.steps[4].detail = "quote \" back\\slash\nline\x01";
    const std::string json = report_json(r);
    EXPECT_NE(json.find(R"({"step": "connack", "outcome": "failed", "ms": 1250, "detail": "quote \" back\\slash\nline\u0001"})"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("connected": false, "passed": false)"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"step": "disconnect", "outcome": "not run", "ms": 0, "detail": ""})"), std::string::npos);
}

TEST(ReportText, EveryConnackRefusalHasItsName) {
    EXPECT_EQ(connack_text(0), "connection accepted");
    EXPECT_EQ(connack_text(1), "unacceptable protocol version");
    EXPECT_EQ(connack_text(2), "identifier rejected");
    EXPECT_EQ(connack_text(3), "server unavailable");
    EXPECT_EQ(connack_text(4), "bad user name or password");
    EXPECT_EQ(connack_text(5), "not authorised");
    EXPECT_EQ(connack_text(135), "refused with return code 135");
}

}  // namespace
}  // namespace tessera::broker
