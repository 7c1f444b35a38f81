#pragma once

// The step report of a connection test as text for people (the command line and the report
// window) and as JSON for scripts.

#include <string>
#include <string_view>

#include "broker/connection_test.h"
#include "messages/message_text.h"

namespace tessera::broker {

// Message-table indexes of the connection test's texts.
namespace msg {
inline constexpr int kTestConnection = 4280;      // "Test Connection"
inline constexpr int kTestConnectionHint = 4281;
inline constexpr int kReportTitle = 4282;         // "MQTT Connection Test"
inline constexpr int kFirstStep = 4283;           // 4283..4289: the steps in Step order
inline constexpr int kFirstOutcome = 4290;        // 4290..4293: the outcomes in Outcome order
inline constexpr int kConnected = 4294;
inline constexpr int kClose = 4295;
inline constexpr int kExactClientId = 4296;       // "Use the device's own client ID"
inline constexpr int kExactClientIdWarning = 4297;
inline constexpr int kTesting = 4298;             // "Testing the connection..."
inline constexpr int kTestAgain = 4299;
}  // namespace msg

MessageText step_title(Step step);
MessageText outcome_text(Outcome outcome);
// "resolve", "tcp", "tls", "connect", "connack", "publish", "disconnect"
std::string_view step_key(Step step);
std::string_view outcome_key(Outcome outcome);

// A heading naming server, port and client ID, one line per step (number, title, outcome,
// time, detail), and the result: the connected message or the failed step with its reason.
// The titles and outcomes are padded to a column as `show` words them.
std::string report_text(const ConnectionReport& report, const ShowText& show);

// One JSON object: server, port, client_id, exact_client_id, tls, connected, and steps with
// step, outcome, ms and detail.
std::string report_json(const ConnectionReport& report);

}  // namespace tessera::broker
