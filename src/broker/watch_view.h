#pragma once

// What the watch window shows and allows, without widgets: its table's lines and the list of
// topics no row names, the status line, which controls are enabled, the test value's payload
// and confirmation, and the two files of an export (the table as CSV, the log of every
// message). The window applies these; the same rules are tested here without Qt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "broker/watch_log.h"
#include "broker/watch_report.h"
#include "broker/watch_session.h"
#include "broker/watch_table.h"
#include "messages/message_text.h"

namespace tessera::broker {

namespace watch_msg {
inline constexpr int kWatchHint = 1599;
inline constexpr int kWatchAfterUpdateHint = 1620;
inline constexpr int kConnecting = 1621;  // %1 server, %2 port, %3 client ID
inline constexpr int kFailed = 1622;      // %1 why
inline constexpr int kLost = 1623;        // %1 why
inline constexpr int kEnded = 1624;
inline constexpr int kPaused = 1625;            // %1 messages not counted
inline constexpr int kTestValueSending = 1626;  // %1 topic
inline constexpr int kTestValueSent = 1627;     // %1 topic, %2 QoS
inline constexpr int kTestValueFailed = 1628;   // %1 why
inline constexpr int kOnlySubscribeRows = 1629;
inline constexpr int kWildcardRow = 1630;
inline constexpr int kNotConnected = 1631;
inline constexpr int kStillSending = 1632;
inline constexpr int kValue = 1633;
inline constexpr int kPayload = 1634;
inline constexpr int kPauseHint = 1635;
inline constexpr int kResumeHint = 1636;
inline constexpr int kClearHint = 1637;
inline constexpr int kExportHint = 1638;
inline constexpr int kSendHint = 1639;
inline constexpr int kValueHint = 1640;
inline constexpr int kPayloadHint = 1641;
inline constexpr int kTableHint = 1642;
inline constexpr int kUnmatchedHint = 1643;
inline constexpr int kCloseHint = 1644;
inline constexpr int kExportCaption = 1645;
inline constexpr int kTime = 1646;
inline constexpr int kQos = 1647;
inline constexpr int kBytes = 1648;
inline constexpr int kPayloadHeading = 1649;
inline constexpr int kRows = 1650;
inline constexpr int kLogDropped = 1651;  // %1 messages, %2 MB
inline constexpr int kExported = 1652;    // %1 table file, %2 log file
inline constexpr int kNoRows = 1653;
inline constexpr int kTypeValue = 1654;
inline constexpr int kTableName = 1655;
inline constexpr int kTestValueGroup = 1656;
inline constexpr int kReplaceLog = 1657;  // %1 log file
}  // namespace watch_msg

// The columns of the window's table, headed by the messages watch_msg::kFirstHeading on.
inline constexpr std::size_t kWatchColumns = 11;
namespace watch_column {
inline constexpr std::size_t kDirection = 0;
inline constexpr std::size_t kRow = 1;
inline constexpr std::size_t kTopic = 2;
inline constexpr std::size_t kMessages = 3;
inline constexpr std::size_t kLastPayload = 4;
inline constexpr std::size_t kLastTime = 5;
inline constexpr std::size_t kRetained = 6;
inline constexpr std::size_t kSeen = 7;
inline constexpr std::size_t kTemplate = 8;
inline constexpr std::size_t kPeriod = 9;
inline constexpr std::size_t kRetainedAsSet = 10;
}  // namespace watch_column

// A payload as kept, shown whole (text, or hex when it is not UTF-8), with "..." when the
// payload was longer than what was kept of it.
std::string kept_payload_text(std::string_view kept, std::size_t size);

// One line of the table. `flagged` marks the cells whose verdict says something is wrong (a
// publish row never seen, a payload that did not fit, a period off, retained not as set).
struct WatchLine {
    std::array<MessageText, kWatchColumns> cells;
    std::array<bool, kWatchColumns> flagged{};
    std::string whole_payload;  // the last payload as kept, for its tooltip
};
std::vector<WatchLine> watch_lines(const WatchTable& table);
std::vector<MessageText> watch_headings();

// One topic no row names: topic, messages, last payload, time of the last message.
struct UnmatchedLine {
    std::array<MessageText, 4> cells;
    std::string whole_payload;
};
// The topics no row names, and a last line counting the messages on further ones.
std::vector<UnmatchedLine> unmatched_lines(const WatchTable& table);
std::vector<MessageText> unmatched_headings();

// The status line: connecting, watching (with the messages counted), lost, failed, ended;
// paused says how many messages were not counted. Never a password: only the server, port
// and the watcher's client ID.
struct WatchStatus {
    WatchState state = WatchState::Connecting;
    std::string detail;  // why it failed or was lost
    bool paused = false;
    std::uint64_t not_counted = 0;
    std::uint64_t messages = 0;
    std::string server;
    std::string port;
    std::string client_id;
};
MessageRef watch_status_message(const WatchStatus& status);
// The outcome of the last test value; empty before one was sent.
MessageRef test_value_message(const TestValueStatus& status);

// Why the row cannot take a test value (a message index), or 0 when it can: only a subscribe
// row whose topic holds no wildcard names a topic to send to.
int test_value_refusal_message(const WatchRow* row);
// What is sent to a subscribe row for a typed value: its template with $VALUE$ replaced.
std::string test_value_payload(const WatchRow& row, std::string_view value);
// The confirmation asked before a test value is sent: the converter writes it into its output
// area and so to the PLC; it names the payload, the topic and the QoS.
MessageRef test_value_question(const WatchRow& row, std::string_view payload);

// Which controls the window enables.
struct WatchControlsInput {
    bool started = false;  // a watch was started in this window
    WatchState state = WatchState::Connecting;
    bool paused = false;
    const WatchRow* selected = nullptr;  // the table's current row
    TestValueState test_value = TestValueState::None;
    bool payload_empty = true;
};
struct WatchControls {
    bool pause = false;
    int pause_caption = 0;  // Pause or Resume, with its hint
    int pause_hint = 0;
    bool clear = false;
    bool export_files = false;
    bool test_value_fields = false;  // the value and payload: for a row that takes a test value
    bool send = false;
    int send_hint = 0;  // the button's hint, or why it cannot send now
};
WatchControls watch_controls(const WatchControlsInput& input);

// The export: the table as CSV (UTF-8 with a byte-order mark, CR LF, one line per row, then a
// line per topic no row names with the direction "no row"), and the log of every message kept
// (time, topic, the rows it reached, QoS, retained, bytes, payload), oldest first. Fields that
// hold a separator, a quote, a line break or a blank at either end are quoted; a field from
// outside that a spreadsheet would run as a formula (runs_as_spreadsheet_formula) gets a ' in
// front so a spreadsheet shows it as text; a plain number such as -5 stays as it is.
// The headings and the program's own words in them are as `show` words them.
std::string watch_table_csv(const WatchTable& table, const ShowText& show);
std::string watch_log_csv(const WatchTable& table, const WatchLog& log, const ShowText& show);
// The log's file beside the table's: "<name>_log.csv" for "<name>.csv".
std::filesystem::path watch_log_file(const std::filesystem::path& table_file);

}  // namespace tessera::broker
