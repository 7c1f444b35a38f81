/*
 * Turns a project's publish and subscribe tables into watch rows, then counts each message the
 * session hands in against the rows whose exact topic or filter matches it. WatchTable indexes its
 * rows once, when it is built: exact topics go in a hash map and wildcard rows in a list. record
 * uses rows_for to find the matching rows and updates each one's counters, its ring of recent
 * payloads and its ring of arrival intervals. Messages that match no row go to a bounded map of
 * unmatched topics. verdicts_of later reads a row and its stats to judge whether payloads fit the
 * template, whether the timed period holds and whether the retained flag is as configured; clear
 * resets every count but keeps the rows and their index.
 */
#include "broker/watch_table.h"

#include <algorithm>

#include "common/text.h"

namespace tessera::broker {

namespace {

// Drops every CR and LF wherever it appears, so "a\r\nb" becomes "ab"; all other characters,
// spaces included, stay.
std::string without_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') out += c;
    }
    return out;
}

// Any trimmed text other than exactly "1" or "2" gives 0, so "3", "" and "x" all read as QoS 0.
int qos_of(const std::string& text) {
    const std::string t = trim(text);
    return t == "1" ? 1 : t == "2" ? 2 : 0;
}

// The topic's levels, split at "/".
std::vector<std::string_view> levels_of(std::string_view topic) {
    // Always yields at least one level: "" gives one empty level, and "a//b/" gives "a", "", "b",
    // "". The views point into `topic`, which must outlive them.
    std::vector<std::string_view> levels;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = topic.find('/', start);
        // With no slash left, npos as the length takes the rest of the topic.
        levels.push_back(topic.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return levels;
        start = slash + 1;
    }
}

// Keeps at most kPayloadBytesKept bytes but records the full size, which kept_payload_text
// compares against to add "...".
void keep_payload(SeenPayload& slot, const WatchMessage& m) {
    slot.bytes.assign(m.payload.substr(0, kPayloadBytesKept));
    slot.size = m.payload.size();
    slot.retained = m.retained;
    slot.qos = m.qos;
    slot.at = m.at;
}

}  // namespace

// Publish rows come first, then subscribe rows. Each is numbered from 1 within its own table, so a
// publish row and a subscribe row can share a number.
std::vector<WatchRow> watch_rows(const TopicTables& tables) {
    std::vector<WatchRow> rows;
    const TopicTable& publish = tables.publish;
    for (std::size_t i = 0; i < publish.length(); ++i) {
        WatchRow row;
        row.direction = WatchDirection::Publish;
        row.number = i + 1;
        row.topic = without_line_breaks(publish.cell(i, publish_column::Topic));
        row.qos = qos_of(publish.cell(i, publish_column::QoS));
        row.retained = is_checked(trim(publish.cell(i, publish_column::Retained)));
        row.template_text = without_line_breaks(publish.cell(i, publish_column::Template));
        // A period is set only when OnTimer is checked and Time parses as a whole number from 1 to
        // 999999999. "0", "-5" or "abc" leave period_ms empty, and verdicts_of then judges no
        // period.
        if (is_checked(trim(publish.cell(i, publish_column::OnTimer)))) {
            const auto time = parse_whole_number(trim(publish.cell(i, publish_column::Time)));
            if (time && *time > 0 && *time <= 999999999) row.period_ms = static_cast<std::uint32_t>(*time);
        }
        // A "+" or "#" anywhere marks the row as a filter, so the WatchTable constructor puts it
        // on filters_ rather than in exact_.
        row.wildcard = row.topic.find_first_of("+#") != std::string::npos;
        rows.push_back(std::move(row));
    }
    const TopicTable& subscribe = tables.subscribe;
    for (std::size_t i = 0; i < subscribe.length(); ++i) {
        WatchRow row;
        row.direction = WatchDirection::Subscribe;
        row.number = i + 1;
        row.topic = without_line_breaks(subscribe.cell(i, subscribe_column::Topic));
        row.qos = qos_of(subscribe.cell(i, subscribe_column::QoS));
        // Unlike a publish template, line breaks are kept here.
        row.template_text = subscribe.cell(i, subscribe_column::Template);
        row.wildcard = row.topic.find_first_of("+#") != std::string::npos;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string shared_topic_prefix(const std::vector<WatchRow>& rows) {
    if (rows.empty()) return {};
    // Starts from the first row's levels without the last one and narrows them to the levels every
    // row shares; comparing the first row with itself changes nothing.
    std::vector<std::string_view> shared = levels_of(rows.front().topic);
    shared.pop_back();  // never a topic's last level
    for (const WatchRow& row : rows) {
        std::vector<std::string_view> levels = levels_of(row.topic);
        levels.pop_back();
        std::size_t common = 0;
        while (common < shared.size() && common < levels.size() && shared[common] == levels[common]) ++common;
        // Example: shared "plant/line1/cmd" against "plant/line1" (from "plant/line1/temp") leaves
        // common at 2.
        shared.resize(common);
    }
    const auto wildcard = std::find_if(shared.begin(), shared.end(), [](std::string_view level) {
        return level.find_first_of("+#") != std::string_view::npos;
    });
    // Cuts at the first level that holds a wildcard, so "a/+/b/c" contributes only "a".
    shared.erase(wildcard, shared.end());
    // A prefix made only of empty levels gives an empty result rather than "" or "/". For example,
    // "/x" and "/y" leave one empty level.
    if (std::none_of(shared.begin(), shared.end(), [](std::string_view level) { return !level.empty(); }))
        return {};
    std::string prefix;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        if (i > 0) prefix += '/';
        prefix += shared[i];
    }
    return prefix;
}

// Matching goes level by level: "+" takes any one level, even an empty one, and "#" takes all
// remaining levels, including none, so "a/#" matches both "a" and "a/b/c".
bool topic_matches(std::string_view filter, std::string_view topic) {
    // Topics starting with "$" are not matched by a filter starting with a wildcard.
    if (!topic.empty() && topic.front() == '$' && !filter.empty() &&
        (filter.front() == '+' || filter.front() == '#')) {
        return false;
    }
    const std::vector<std::string_view> f = levels_of(filter);
    const std::vector<std::string_view> t = levels_of(topic);
    for (std::size_t i = 0; i < f.size(); ++i) {
        // A "#" that is not the filter's last level makes the match fail.
        if (f[i] == "#") return i + 1 == f.size();
        // The topic ran out before the filter did, so "a/+/c" does not match "a/b".
        if (i >= t.size()) return false;
        if (f[i] != "+" && f[i] != t[i]) return false;
    }
    // Without "#", the level counts must agree, so "a/+" does not match "a/b/c".
    return f.size() == t.size();
}

// record stores message k (counting from 0) in slot k % kPayloadsKept, so walking back from
// messages - 1 gives the newest first. With messages = 6, the slots read are 1, 0, 3, 2; before
// four messages, only the filled slots are returned.
std::vector<const SeenPayload*> RowStats::recent() const {
    std::vector<const SeenPayload*> out;
    const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(messages, kPayloadsKept));
    for (std::size_t i = 0; i < kept; ++i) {
        out.push_back(&payloads[(messages - 1 - i) % kPayloadsKept]);
    }
    return out;
}

const SeenPayload* RowStats::last() const {
    // Null before any message; otherwise the slot that record wrote last.
    return messages == 0 ? nullptr : &payloads[(messages - 1) % kPayloadsKept];
}

RowVerdicts verdicts_of(const WatchRow& row, const RowStats& stats) {
    RowVerdicts v;
    v.seen = stats.messages > 0;
    // Fitting against an empty payload tells whether the template alone decides the verdict
    // (AnyPayload or BadTemplate); any other outcome is replaced by what the recorded misfits say.
    const TemplateFit of_template = fit_template(row.template_text, {});
    if (of_template == TemplateFit::AnyPayload || of_template == TemplateFit::BadTemplate) {
        v.template_fit = of_template;
    } else {
        v.template_fit = stats.misfits > 0 ? TemplateFit::DoesNotFit : TemplateFit::Fits;
    }
    // Only timed publish rows get a period verdict; all others keep NotTimed.
    if (row.direction == WatchDirection::Publish && row.period_ms) {
        // Fewer than two intervals, which means fewer than three timed messages, is still
        // Measuring.
        if (stats.interval_count < 2) {
            v.period = PeriodVerdict::Measuring;
        } else {
            // The first interval_count entries are valid: the ring fills from index 0 and, once
            // full, every entry holds a value, so ring order does not matter before sorting.
            std::vector<double> values(stats.intervals_ms.begin(),
                                       stats.intervals_ms.begin() + stats.interval_count);
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            // An even count averages the middle two: intervals 900, 1000, 1100, 1300 give 1050.
            const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
            v.median_ms = median;
            const double set = *row.period_ms;
            // With a Time of 1000 ms, a median below 500 or above 1500 is Off; 500 and 1500
            // themselves are AsSet.
            v.period = median < set / 2 || median > set * 1.5 ? PeriodVerdict::Off : PeriodVerdict::AsSet;
        }
    }
    // Needs a publish row seen at least once. One retained message among many is enough to count
    // the row as retained.
    if (row.direction == WatchDirection::Publish && v.seen) {
        if (row.retained) {
            v.retained =
                stats.retained_messages > 0 ? RetainedVerdict::AsConfigured : RetainedVerdict::NotRetained;
        } else {
            v.retained = stats.retained_messages > 0 ? RetainedVerdict::RetainedNotConfigured
                                                     : RetainedVerdict::AsConfigured;
        }
    }
    return v;
}

// stats_ is sized from rows_ after the move, which works because rows_ is declared before stats_;
// each row gets one RowStats at the same index.
WatchTable::WatchTable(std::vector<WatchRow> rows) : rows_(std::move(rows)), stats_(rows_.size()) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].wildcard) {
            filters_.push_back(i);
        } else {
            // Rows with the same exact topic share one map entry that lists all their indexes.
            exact_[rows_[i].topic].push_back(i);
        }
    }
}

// Each row is in either exact_ or filters_, so no index appears twice; sorting puts the indexes in
// row order, publish rows first.
std::vector<std::size_t> WatchTable::rows_for(std::string_view topic) const {
    std::vector<std::size_t> out;
    if (const auto it = exact_.find(std::string(topic)); it != exact_.end()) out = it->second;
    for (std::size_t i : filters_) {
        if (topic_matches(rows_[i].topic, topic)) out.push_back(i);
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool WatchTable::counts(std::string_view topic, MessageSource source) const {
    // Mirrors the early return in record, so a caller can tell whether a message would be counted
    // without changing any count.
    return source != MessageSource::Prefix || rows_for(topic).empty();
}

void WatchTable::record(const WatchMessage& m, MessageSource source) {
    const std::vector<std::size_t> matched = rows_for(m.topic);
    if (!matched.empty() && source == MessageSource::Prefix) return;  // the rows' copy counts
    // total_ counts each counted message once, however many rows it reaches. It includes unmatched
    // messages, even those that are not listed.
    ++total_;
    if (matched.empty()) {
        const auto it = unmatched_.find(std::string(m.topic));
        // Once kUnmatchedTopicsKept distinct topics are listed, a new topic is only counted in
        // unmatched_not_listed_; topics already listed keep updating.
        if (it == unmatched_.end() && unmatched_.size() >= kUnmatchedTopicsKept) {
            ++unmatched_not_listed_;
            return;
        }
        UnmatchedTopic& entry = it != unmatched_.end() ? it->second : unmatched_[std::string(m.topic)];
        ++entry.messages;
        keep_payload(entry.last, m);
        return;
    }
    for (std::size_t i : matched) {
        const WatchRow& row = rows_[i];
        RowStats& s = stats_[i];
        // A retained message that comes first is the broker's stored copy, not a timed one.
        if (!(s.messages == 0 && m.retained)) {
            // The first timed message only sets last_timed. Each later one adds its gap from the
            // previous timed message, in milliseconds, to a ring of the last kIntervalsKept gaps;
            // only a retained message that comes first is skipped, so later retained ones are
            // timed.
            if (s.last_timed) {
                const std::chrono::duration<double, std::milli> gap = m.received - *s.last_timed;
                s.intervals_ms[s.next_interval] = gap.count();
                s.next_interval = (s.next_interval + 1) % kIntervalsKept;
                s.interval_count = std::min(s.interval_count + 1, kIntervalsKept);
            }
            s.last_timed = m.received;
        }
        // Written before messages is incremented, so message k goes to slot k % kPayloadsKept, as
        // recent and last expect.
        keep_payload(s.payloads[s.messages % kPayloadsKept], m);
        ++s.messages;
        if (m.retained) ++s.retained_messages;
        // Each matching row checks the payload against its own template.
        if (fit_template(row.template_text, m.payload) == TemplateFit::DoesNotFit) ++s.misfits;
        // Exact rows skip this, because their topic is the row's own.
        if (row.wildcard) s.last_topic.assign(m.topic);
    }
}

void WatchTable::clear() {
    // Rows, exact_ and filters_ stay as built; only what was seen is forgotten.
    stats_.assign(rows_.size(), RowStats{});
    unmatched_.clear();
    unmatched_not_listed_ = 0;
    total_ = 0;
}

}  // namespace tessera::broker
