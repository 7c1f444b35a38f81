#pragma once

// The watch's table as text for a terminal and as JSON, and its verdicts as words.

#include <chrono>
#include <string>
#include <string_view>

#include "broker/watch_table.h"
#include "messages/message_text.h"

namespace tessera::broker {

namespace watch_msg {
inline constexpr int kWatch = 1560;
inline constexpr int kTitle = 1561;
inline constexpr int kFirstHeading = 1562;  // 1562..1572: Direction .. Retained as Set
inline constexpr int kPublish = 1573;
inline constexpr int kSubscribe = 1574;
inline constexpr int kNoRow = 1575;
inline constexpr int kNeverSeen = 1576;
inline constexpr int kSeen = 1577;
inline constexpr int kFits = 1578;
inline constexpr int kAnyPayload = 1579;
inline constexpr int kDoesNotFit = 1580;  // %1 of %2 payloads
inline constexpr int kBadTemplate = 1581;
inline constexpr int kMeasuring = 1582;
inline constexpr int kPeriodAsSet = 1583;  // %1 measured, %2 set
inline constexpr int kPeriodOff = 1584;
inline constexpr int kRetainedAsConfigured = 1585;
inline constexpr int kNotRetained = 1586;
inline constexpr int kRetainedNotConfigured = 1587;
inline constexpr int kPause = 1588;
inline constexpr int kResume = 1589;
inline constexpr int kClear = 1590;
inline constexpr int kExport = 1591;
inline constexpr int kSendTestValue = 1592;
inline constexpr int kConfirmTestValue = 1593;  // %1 payload, %2 topic, %3 QoS
inline constexpr int kUnmatchedTitle = 1594;
inline constexpr int kYes = 1595;
inline constexpr int kNo = 1596;
inline constexpr int kSummary = 1597;    // %1 server, %2 port, %3 client ID, %4 messages
inline constexpr int kNotListed = 1598;  // %1 messages
}  // namespace watch_msg

inline constexpr std::size_t kPayloadShownChars = 40;

// The time of a message on the local clock: "HH:MM:SS.mmm", with the date in front
// ("YYYY-MM-DD HH:MM:SS.mmm") when asked.
std::string watch_clock_text(std::chrono::system_clock::time_point at, bool with_date = false);

// A payload to show: its text with control characters escaped when it is UTF-8, else its
// bytes in hex ("0x 01 ff"); over `limit` characters it is cut and ends with "...".
std::string payload_shown(std::string_view payload, std::size_t limit = kPayloadShownChars);

// The verdicts in words of the table's language; empty where a verdict does not apply.
struct VerdictTexts {
    MessageText seen;
    MessageText template_fit;
    MessageText period;
    MessageText retained;
};
VerdictTexts verdict_texts(const WatchRow& row, const RowStats& stats);

// Whether the row passes --require-all: a publish row must have been seen and every payload
// must fit its template (a template with an odd number of "$" fits nothing).
bool row_required_ok(const WatchRow& row, const RowStats& stats);

struct WatchHeader {
    std::string server;
    std::string port;
    std::string client_id;
    std::string catch_all;  // the catch-all filter, or empty
};

// One line per row, then the topics no row names. Texts from outside are shown escaped.
// The columns are padded as `show` words their texts.
std::string watch_text(const WatchHeader& header, const WatchTable& table, const ShowText& show);
// {"server", "port", "client_id", "catch_all", "messages", "rows": [...], "unmatched": [...]}
std::string watch_json(const WatchHeader& header, const WatchTable& table);

}  // namespace tessera::broker
