#pragma once

// What the watcher knows about a project's topic rows while it watches the converter on its
// broker: the rows as the converter uses them, the messages seen on each (a fixed number of
// payloads kept, so memory stays bounded however long it runs) and the verdicts. No network
// here: the session feeds it messages.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "broker/template_fit.h"
#include "mqtt_topics/topic_table.h"

namespace tessera::broker {

enum class WatchDirection { Publish, Subscribe };

// One topic row as the converter uses it.
struct WatchRow {
    WatchDirection direction = WatchDirection::Publish;
    std::size_t number = 0;     // the user's row number, from 1
    std::string topic;          // line breaks removed; a subscribe row's may be a filter
    int qos = 0;                // the row's QoS, 0 when it holds none of 0, 1, 2
    bool retained = false;      // publish rows: the Retained check box
    std::string template_text;  // a publish row's without line breaks, a subscribe row's as written
    std::optional<std::uint32_t> period_ms;  // publish rows with OnTimer set and a Time(ms) above 0
    bool wildcard = false;                   // the topic holds "+" or "#"
};

// The rows that form each table (up to the first blank topic), publish rows first.
std::vector<WatchRow> watch_rows(const TopicTables& tables);

// The topic levels every row's topic starts with, without a wildcard and never a topic's last
// level ("plant/line1" for "plant/line1/temp" and "plant/line1/cmd/+"), so that
// "<prefix>/#" catches messages on topics no row names; empty when the rows share no
// non-empty level.
std::string shared_topic_prefix(const std::vector<WatchRow>& rows);

// Whether `topic` matches the filter `filter` ("+" one level, "#" the rest).
bool topic_matches(std::string_view filter, std::string_view topic);

inline constexpr std::size_t kPayloadsKept = 4;           // per row
inline constexpr std::size_t kPayloadBytesKept = 4096;    // of each payload kept
inline constexpr std::size_t kIntervalsKept = 15;         // for the median period
inline constexpr std::size_t kUnmatchedTopicsKept = 256;  // distinct topics no row names

struct WatchMessage {
    std::string_view topic;
    std::string_view payload;
    int qos = 0;
    bool retained = false;
    std::chrono::steady_clock::time_point received;  // for intervals
    std::chrono::system_clock::time_point at;        // shown as the time of the message
};

struct SeenPayload {
    std::string bytes;     // at most kPayloadBytesKept of them
    std::size_t size = 0;  // the whole payload's size
    bool retained = false;
    int qos = 0;
    std::chrono::system_clock::time_point at;
};

struct RowStats {
    std::uint64_t messages = 0;
    std::uint64_t misfits = 0;  // payloads that did not fit the template
    std::uint64_t retained_messages = 0;
    std::string last_topic;                           // for filters: the topic last matched
    std::array<SeenPayload, kPayloadsKept> payloads;  // a ring; see recent()
    std::array<double, kIntervalsKept> intervals_ms{};
    std::size_t interval_count = 0;  // how many of intervals_ms hold values
    std::size_t next_interval = 0;
    std::optional<std::chrono::steady_clock::time_point> last_timed;

    // The payloads kept, newest first.
    std::vector<const SeenPayload*> recent() const;
    const SeenPayload* last() const;
};

enum class PeriodVerdict { NotTimed, Measuring, AsSet, Off };
enum class RetainedVerdict { NotChecked, AsConfigured, NotRetained, RetainedNotConfigured };

struct RowVerdicts {
    bool seen = false;
    // Fits / DoesNotFit over every payload seen (DoesNotFit when one did not fit); AnyPayload
    // and BadTemplate from the template alone.
    TemplateFit template_fit = TemplateFit::Fits;
    PeriodVerdict period = PeriodVerdict::NotTimed;
    std::optional<double> median_ms;
    RetainedVerdict retained = RetainedVerdict::NotChecked;
};

// A period is flagged when the median interval is off from Time(ms) by more than half of it;
// it is measured from the second interval on.
RowVerdicts verdicts_of(const WatchRow& row, const RowStats& stats);

struct UnmatchedTopic {
    std::uint64_t messages = 0;
    SeenPayload last;
};

// Which subscription brought a message: the rows' own, the shared prefix's, or not known
// (the broker named none).
enum class MessageSource { Rows, Prefix, Unknown };

class WatchTable {
public:
    explicit WatchTable(std::vector<WatchRow> rows);

    const std::vector<WatchRow>& rows() const { return rows_; }
    const std::vector<RowStats>& stats() const { return stats_; }
    const std::map<std::string, UnmatchedTopic>& unmatched() const { return unmatched_; }
    // Messages on further topics no row names, beyond the kUnmatchedTopicsKept listed.
    std::uint64_t unmatched_not_listed() const { return unmatched_not_listed_; }
    std::uint64_t total() const { return total_; }

    // Counts a message on every row whose topic or filter matches it; one that matches no row
    // is listed as unmatched. A copy brought by the prefix subscription of a topic that a row
    // matches is the same message again and is not counted.
    void record(const WatchMessage& message, MessageSource source = MessageSource::Unknown);
    // Whether record would count the message (false for the catch-all's copy of a row's message).
    bool counts(std::string_view topic, MessageSource source) const;
    // Forgets every message.
    void clear();

    // The indexes of the rows that match `topic`.
    std::vector<std::size_t> rows_for(std::string_view topic) const;

private:
    std::vector<WatchRow> rows_;
    std::vector<RowStats> stats_;
    std::unordered_map<std::string, std::vector<std::size_t>> exact_;
    std::vector<std::size_t> filters_;
    std::map<std::string, UnmatchedTopic> unmatched_;
    std::uint64_t unmatched_not_listed_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace tessera::broker
