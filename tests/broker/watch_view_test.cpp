// What the watch window shows and allows, and the files of its export, without widgets.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "broker/watch_view.h"
#include "lang/message_table.h"
#include "support/topic_rows.h"

namespace tessera::broker {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using testing::publish_row;
using testing::subscribe_row;

// The default messages give the English texts that the expectations below are written in.
MessageTable english() {
    MessageTable table;
    table.Default_Messages();
    return table;
}

// Rows: publish 1 timed (200 ms) and retained, publish 2 silent, subscribe 1 "=cmd" exact,
// subscribe 2 a filter.
WatchTable small_table() {
    TopicTables tables;
    tables.publish.append_row(publish_row("gw/line1/temp", "T=$VALUE$", "Y", "200", "Y"));
    tables.publish.append_row(publish_row("gw/line1/silent", "$VALUE$"));
    tables.subscribe.append_row(subscribe_row("gw/line1/cmd/speed", "{\"speed\":$VALUE$}", "2"));
    tables.subscribe.append_row(subscribe_row("gw/line1/cmd/+", "$VALUE$", "1"));
    return WatchTable(watch_rows(tables));
}

// Each message comes in through the rows' own subscription, with a wall-clock time for display and
// a steady time for intervals.
void feed(WatchTable& table, const std::string& topic, const std::string& payload, Steady::time_point at,
          bool retained = false, int qos = 0) {
    WatchMessage m;
    m.topic = topic;
    m.payload = payload;
    m.retained = retained;
    m.qos = qos;
    m.received = at;
    m.at = std::chrono::system_clock::now();
    table.record(m, MessageSource::Rows);
}

TEST(WatchView, LinesCarryTheVerdictsAndFlagWhatIsWrong) {
    const MessageTable messages = english();
    WatchTable table = small_table();
    const Steady::time_point start = Steady::now();
    // On time, fitting, but not retained as the row says; the last payload does not fit.
    for (int n = 0; n < 4; ++n) feed(table, "gw/line1/temp", "T=" + std::to_string(n), start + n * 200ms);
    // A fifth message at 800 ms keeps the spacing but does not fit the template.
    feed(table, "gw/line1/temp", "oops", start + 800ms);
    // Two bytes that are not UTF-8, sent on the exact speed topic, which the cmd/+ row matches
    // too.
    feed(table, "gw/line1/cmd/speed", std::string("\x01\xff", 2), start);

    // There is one line per row; topics without a row are not among them.
    const std::vector<WatchLine> lines = watch_lines(table);
    ASSERT_EQ(lines.size(), 4u);
    using namespace watch_column;
    const WatchLine& temp = lines[0];
    EXPECT_EQ(messages.text(temp.cells[kDirection]), "publish");
    // Row numbers count within a direction.
    EXPECT_EQ(messages.text(temp.cells[kRow]), "1");
    EXPECT_EQ(messages.text(temp.cells[kMessages]), "5");
    EXPECT_EQ(messages.text(temp.cells[kLastPayload]), "oops");
    // The Retained cell shows the last message's flag.
    EXPECT_EQ(messages.text(temp.cells[kRetained]), "no");
    EXPECT_EQ(messages.text(temp.cells[kSeen]), "seen");
    // One misfit out of five messages.
    EXPECT_EQ(messages.text(temp.cells[kTemplate]), "does not fit (1 of 5)");
    // The measured median comes first, then the row's Time(ms).
    EXPECT_EQ(messages.text(temp.cells[kPeriod]), "200 ms (set 200 ms)");
    // The row has Retained set but nothing arrived retained, so this cell is flagged below.
    EXPECT_EQ(messages.text(temp.cells[kRetainedAsSet]), "not retained");
    EXPECT_TRUE(temp.flagged[kTemplate]);
    EXPECT_TRUE(temp.flagged[kRetainedAsSet]);
    EXPECT_FALSE(temp.flagged[kSeen]);
    EXPECT_FALSE(temp.flagged[kPeriod]);

    // A silent publish row is flagged; a template made of keywords only checks nothing.
    EXPECT_EQ(messages.text(lines[1].cells[kSeen]), "never seen");
    EXPECT_TRUE(lines[1].flagged[kSeen]);
    EXPECT_EQ(messages.text(lines[1].cells[kTemplate]), "any payload");
    // A row that was never seen has no last payload.
    EXPECT_EQ(messages.text(lines[1].cells[kLastPayload]), "");

    // Bytes that are not UTF-8 show as hex; a silent subscribe row is no fault of the converter.
    EXPECT_EQ(messages.text(lines[2].cells[kLastPayload]), "0x 01 ff");
    EXPECT_EQ(messages.text(lines[2].cells[kDirection]), "subscribe");
    // The binary payload does not fit {"speed":$VALUE$}.
    EXPECT_TRUE(lines[2].flagged[kTemplate]);
    EXPECT_EQ(messages.text(lines[3].cells[kMessages]), "1");  // the filter matched the same message
    EXPECT_FALSE(lines[3].flagged[kSeen]);
}

TEST(WatchView, LongPayloadsAreShortenedWithTheWholeTextForTheTooltip) {
    const MessageTable messages = english();
    WatchTable table = small_table();
    // 103 bytes come before the y's: "T=", 100 x and a line break.
    const std::string long_payload = "T=" + std::string(100, 'x') + "\n" + std::string(5000, 'y');
    feed(table, "gw/line1/temp", long_payload, Steady::now());
    // A misspelled topic that no row names, with a payload that begins with "=".
    feed(table, "gw/line1/tmep", "=1+1", Steady::now());
    const WatchLine line = watch_lines(table)[0];
    // The cell holds 40 characters, "T=" and 38 x, followed by "...".
    EXPECT_EQ(messages.text(line.cells[watch_column::kLastPayload]), "T=" + std::string(38, 'x') + "...");
    // The tooltip: everything kept (4096 bytes), the line break escaped, and "..." for the cut.
    EXPECT_EQ(line.whole_payload,
              "T=" + std::string(100, 'x') + "\\n" + std::string(4096 - 103, 'y') + "...");

    // Unmatched topics get their own lines: topic, message count and last payload.
    const std::vector<UnmatchedLine> unmatched = unmatched_lines(table);
    ASSERT_EQ(unmatched.size(), 1u);
    EXPECT_EQ(messages.text(unmatched[0].cells[0]), "gw/line1/tmep");
    EXPECT_EQ(messages.text(unmatched[0].cells[1]), "1");
    // The cell shows "=1+1" unchanged.
    EXPECT_EQ(messages.text(unmatched[0].cells[2]), "=1+1");
}

TEST(WatchView, StatusLineNamesServerPortAndClientIdButNoPassword) {
    const MessageTable messages = english();
    // The same status is reused, and only state and paused change from case to case.
    WatchStatus status;
    status.server = "127.0.0.1";
    status.port = "1883";
    status.client_id = "gw-watch";
    status.messages = 42;
    struct Case {
        WatchState state;
        bool paused;
        std::string expected;
    };
    // Paused replaces the count with the messages passed over; Lost and Failed append the detail
    // with its line break escaped; and Failed ignores paused.
    const std::vector<Case> cases = {
        {WatchState::Connecting, false, "Connecting to 127.0.0.1 port 1883 as \"gw-watch\"..."},
        {WatchState::Watching, false, "Watching 127.0.0.1 port 1883 as \"gw-watch\": 42 messages"},
        {WatchState::Watching, true, "Paused: 7 messages not counted"},
        {WatchState::Lost, false, "The connection was lost, connecting again: reset\\n"},
        {WatchState::Failed, false, "The watch could not connect: reset\\n"},
        {WatchState::Failed, true, "The watch could not connect: reset\\n"},  // nothing to resume
        {WatchState::Stopped, false, "The watch has ended"},
    };
    for (const Case& c : cases) {
        status.state = c.state;
        status.paused = c.paused;
        // not_counted and detail are set for every case, but only the paused, lost and failed
        // lines show them.
        status.not_counted = 7;
        status.detail = "reset\n";
        EXPECT_EQ(messages.text(watch_status_message(status)), c.expected);
    }
    // An empty status has no message to show.
    EXPECT_TRUE(test_value_message({}).empty());
    EXPECT_EQ(messages.text(test_value_message({TestValueState::Sent, "gw/cmd", 2, ""})),
              "Test value sent to \"gw/cmd\" with QoS 2");
    EXPECT_EQ(messages.text(test_value_message({TestValueState::Failed, "gw/cmd", 2, "refused"})),
              "The test value was not sent: refused");
}

TEST(WatchView, ControlsFollowTheWatchAndTheChosenRow) {
    const WatchTable table = small_table();
    const WatchRow* publish = &table.rows()[0];
    const WatchRow* speed = &table.rows()[2];
    const WatchRow* filter = &table.rows()[3];
    struct Case {
        const char* name;
        WatchControlsInput input;
        bool pause, clear, fields, send;
        int send_hint;
    };
    using S = WatchState;
    using T = TestValueState;
    // Inputs read: started, state, paused, chosen row, test-value state and whether the payload is
    // empty. In these cases pause is on only while Watching or Lost, clear is off only before the
    // start, the fields follow only the row, and send needs Watching, an exact subscribe row, a
    // payload and no send pending.
    const std::vector<Case> cases = {
        {"not started",
         {false, S::Connecting, false, speed, T::None, false},
         false,
         false,
         true,
         false,
         watch_msg::kNotConnected},
        {"connecting",
         {true, S::Connecting, false, speed, T::None, false},
         false,
         true,
         true,
         false,
         watch_msg::kNotConnected},
        {"ready",
         {true, S::Watching, false, speed, T::None, false},
         true,
         true,
         true,
         true,
         watch_msg::kSendHint},
        {"paused still sends",
         {true, S::Watching, true, speed, T::None, false},
         true,
         true,
         true,
         true,
         watch_msg::kSendHint},
        {"empty payload",
         {true, S::Watching, false, speed, T::None, true},
         true,
         true,
         true,
         false,
         watch_msg::kTypeValue},
        {"one at a time",
         {true, S::Watching, false, speed, T::Pending, false},
         true,
         true,
         true,
         false,
         watch_msg::kStillSending},
        {"publish row",
         {true, S::Watching, false, publish, T::None, false},
         true,
         true,
         false,
         false,
         watch_msg::kOnlySubscribeRows},
        {"no row",
         {true, S::Watching, false, nullptr, T::None, false},
         true,
         true,
         false,
         false,
         watch_msg::kOnlySubscribeRows},
        {"wildcard",
         {true, S::Watching, false, filter, T::None, false},
         true,
         true,
         false,
         false,
         watch_msg::kWildcardRow},
        {"lost",
         {true, S::Lost, false, speed, T::None, false},
         true,
         true,
         true,
         false,
         watch_msg::kNotConnected},
        {"failed",
         {true, S::Failed, false, speed, T::None, false},
         false,
         true,
         true,
         false,
         watch_msg::kNotConnected},
    };
    for (const Case& c : cases) {
        const WatchControls controls = watch_controls(c.input);
        EXPECT_EQ(controls.pause, c.pause) << c.name;
        EXPECT_EQ(controls.clear, c.clear) << c.name;
        // Export is expected to be enabled exactly when Clear is.
        EXPECT_EQ(controls.export_files, c.clear) << c.name;
        EXPECT_EQ(controls.test_value_fields, c.fields) << c.name;
        EXPECT_EQ(controls.send, c.send) << c.name;
        EXPECT_EQ(controls.send_hint, c.send_hint) << c.name;
    }
    // The caption follows only paused.
    WatchControlsInput paused{true, S::Watching, true, nullptr, T::None, true};
    EXPECT_EQ(watch_controls(paused).pause_caption, watch_msg::kResume);
    paused.paused = false;
    EXPECT_EQ(watch_controls(paused).pause_caption, watch_msg::kPause);
}

TEST(WatchView, TestValueIsTheTemplateWithTheValueAndTheQuestionNamesWhereItGoes) {
    const MessageTable messages = english();
    const WatchTable table = small_table();
    const WatchRow& speed = table.rows()[2];
    // The value takes the place of $VALUE$ in the row's template.
    EXPECT_EQ(test_value_payload(speed, "12"), "{\"speed\":12}");
    // 0 means the row may take a test value.
    EXPECT_EQ(test_value_refusal_message(&speed), 0);
    EXPECT_EQ(test_value_refusal_message(&table.rows()[3]), watch_msg::kWildcardRow);
    EXPECT_EQ(test_value_refusal_message(&table.rows()[0]), watch_msg::kOnlySubscribeRows);
    // The question escapes the payload's line break and names the row's topic and QoS.
    EXPECT_EQ(messages.text(test_value_question(speed, "{\"speed\":12}\n")),
              "The converter will write this value into its output area and so to the PLC. Send "
              "\"{\"speed\":12}\\n\" to \"gw/line1/cmd/speed\" with QoS 2?");
}

TEST(WatchView, TableCsvHoldsEveryRowThenTheTopicsNoRowNames) {
    const MessageTable messages = english();
    WatchTable table = small_table();
    // A retained QoS 1 payload with a comma and quotes, so its field needs CSV quoting.
    feed(table, "gw/line1/temp", "T=1, \"hot\"", Steady::now(), true, 1);
    feed(table, "gw/line1/tmep", "-5", Steady::now());
    // Expected layout: a UTF-8 byte order mark, a header, lines ended by CRLF, fields with a comma
    // or quote wrapped in quotes with the inner quotes doubled, every row even when unseen, and
    // then each unmatched topic as "no row"; "-5" stays as it is.
    const std::string csv = watch_table_csv(table, messages.show());
    // The times are taken from the table, so the expectation matches to the millisecond.
    const std::string time_of_temp = watch_clock_text(table.stats()[0].last()->at, true);
    const std::string time_of_typo = watch_clock_text(table.unmatched().begin()->second.last.at, true);
    EXPECT_EQ(
        csv,
        "\xEF\xBB\xBF"
        "Direction,Row,Topic,Messages,Last Payload,Last Message,Retained,Seen,Template,Period,Retained as "
        "Set\r\n"
        "publish,1,gw/line1/temp,1,\"T=1, \"\"hot\"\"\"," +
            time_of_temp +
            ",yes,seen,fits,measuring,as configured\r\n"
            "publish,2,gw/line1/silent,0,,,,never seen,any payload,,\r\n"
            "subscribe,1,gw/line1/cmd/speed,0,,,,never seen,,,\r\n"
            "subscribe,2,gw/line1/cmd/+,0,,,,never seen,any payload,,\r\n"
            "no row,,gw/line1/tmep,1,-5," +
            time_of_typo + ",no,,,,\r\n");
    // The clock text has the date, the time and milliseconds.
    EXPECT_TRUE(std::regex_match(time_of_temp, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
}

TEST(WatchView, LogCsvListsEveryMessageKeptWithTheRowsItReached) {
    const MessageTable messages = english();
    WatchTable table = small_table();
    WatchLog log;
    const auto at = std::chrono::system_clock::now();
    // add takes the time, topic, payload, QoS and retained flag.
    log.add(at, "gw/line1/cmd/speed", "{\"speed\":3}", 2, false);
    log.add(at, "gw/line1/tmep", "@SUM(A1)", 0, true);
    // Longer than kPayloadBytesKept, so its shown payload is cut.
    log.add(at, "gw/line1/temp", std::string(5000, 'z'), 1, false);
    const std::string time = watch_clock_text(at, true);
    // The Rows column lists every row a message reached, and the two-row list is quoted while
    // "publish 1" is not; @SUM(A1) gets a leading apostrophe; Bytes keeps the full 5000 although
    // the payload is cut at kPayloadBytesKept.
    EXPECT_EQ(watch_log_csv(table, log, messages.show()),
              "\xEF\xBB\xBF"
              "Time,Topic,Rows,QoS,Retained,Bytes,Payload\r\n" +
                  time +
                  ",gw/line1/cmd/speed,\"subscribe 1; subscribe 2\",2,no,11,\"{\"\"speed\"\":3}\"\r\n" +
                  time + ",gw/line1/tmep,no row,0,yes,8,'@SUM(A1)\r\n" + time +
                  ",gw/line1/temp,publish 1,1,no,5000," + std::string(kPayloadBytesKept, 'z') + "...\r\n");
    // The log file takes the table file's name with _log before the extension, in the same folder.
    EXPECT_EQ(watch_log_file("/tmp/x/line 1.csv"), std::filesystem::path("/tmp/x/line 1_log.csv"));
}

TEST(WatchLog, KeepsTheNewestMessagesWithinItsBytesAndCountsTheRest) {
    // The log holds at most 4096 bytes of messages.
    WatchLog log(4096);
    const auto at = std::chrono::system_clock::now();
    for (int n = 0; n < 1000; ++n) log.add(at, "t", std::to_string(n), 0, false);
    EXPECT_LE(log.bytes(), 4096u);
    ASSERT_FALSE(log.messages().empty());
    EXPECT_EQ(log.messages().back().payload, "999");
    // Every message added is either kept or counted as dropped.
    EXPECT_EQ(log.dropped() + log.messages().size(), 1000u);
    // Dropping starts with the oldest, so the kept messages are a tail: if 900 were dropped, the
    // first kept payload is "900".
    EXPECT_EQ(log.messages().front().payload, std::to_string(log.dropped()));  // the oldest went first
    // clear also resets the dropped count and the byte count.
    log.clear();
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(log.dropped(), 0u);
    EXPECT_EQ(log.bytes(), 0u);
}

}  // namespace
}  // namespace tessera::broker
