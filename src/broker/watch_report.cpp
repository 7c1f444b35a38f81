/*
 * Turns a WatchTable's rows, their statistics and the unmatched topics into two reports. One is an
 * aligned plain-text table whose words come through a ShowText callback; the other is JSON with
 * fixed English keys. Both derive each row's verdicts from verdicts_of, so they agree row by row.
 * Payloads are shortened by payload_shown, either as printable UTF-8 or as hex bytes. Times appear
 * as local clock time in the text and as UTC ISO 8601 with milliseconds in the JSON.
 */
#include "broker/watch_report.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "common/json_text.h"
#include "common/printable_text.h"
#include "common/text.h"
#include "messages/message_text.h"

namespace tessera::broker {

namespace {

// Rounds half up by adding 0.5 and truncating, so 19.5 gives "20" and 19.4 gives "19".
std::string number_text(double value) { return std::to_string(static_cast<long long>(value + 0.5)); }

MessageText filled(int index, std::vector<std::string> words) { return MessageText(index, std::move(words)); }

// The milliseconds are zero-padded by adding 1000 and dropping the leading digit: 7 ms becomes
// "1007", then "007", giving for example "2025-01-02T12:00:00.007Z".
std::string iso_time(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    return std::string(text) + "." + std::to_string(1000 + ms).substr(1) + "Z";
}

// Pads by UTF-16 length so that columns line up by character rather than by byte. Text already at
// or beyond the width is returned unchanged.
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t length = utf16_length(text);
    return length >= width ? text : text + std::string(width - length, ' ');
}

// These keys are fixed English words for the JSON export and do not pass through ShowText. The
// final empty return is reached only for a value outside the listed enumerators.
const char* fit_key(TemplateFit fit) {
    switch (fit) {
        case TemplateFit::Fits: return "fits";
        case TemplateFit::AnyPayload: return "any payload";
        case TemplateFit::DoesNotFit: return "does not fit";
        case TemplateFit::BadTemplate: return "template not correct";
    }
    return "";
}

const char* period_key(PeriodVerdict period) {
    switch (period) {
        case PeriodVerdict::NotTimed: return "not timed";
        case PeriodVerdict::Measuring: return "measuring";
        case PeriodVerdict::AsSet: return "as set";
        case PeriodVerdict::Off: return "off";
    }
    return "";
}

const char* retained_key(RetainedVerdict retained) {
    switch (retained) {
        case RetainedVerdict::NotChecked: return "not checked";
        case RetainedVerdict::AsConfigured: return "as configured";
        case RetainedVerdict::NotRetained: return "not retained";
        case RetainedVerdict::RetainedNotConfigured: return "retained, not configured";
    }
    return "";
}

}  // namespace

// Uses local time with the same millisecond padding as iso_time; without the date it gives, for
// example, "14:03:07.045".
std::string watch_clock_text(std::chrono::system_clock::time_point at, bool with_date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, with_date ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
    std::string out = text;
    out += '.';
    out += std::to_string(1000 + ms).substr(1);
    return out;
}

// For text, the limit is counted in UTF-16 units of the printable form. For hex, it is counted in
// characters of the output, and the "..." marker comes on top of the limit.
std::string payload_shown(std::string_view payload, std::size_t limit) {
    std::string out;
    if (is_valid_utf8(payload)) {
        out = printable_text(payload);
        if (utf16_length(out) <= limit) return out;
        // Cut at a character boundary.
        std::size_t cut = 0;
        std::size_t chars = 0;
        // Steps one UTF-8 sequence at a time by skipping continuation bytes (10xxxxxx), so the cut
        // never splits a character. With limit 3, "héllo" keeps "hél" and gets "..." appended.
        while (cut < out.size() && chars < limit) {
            ++cut;
            while (cut < out.size() && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) ++cut;
            ++chars;
        }
        return out.substr(0, cut) + "...";
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out = "0x";
    for (unsigned char byte : payload) {
        // Each byte adds three characters, " xx". With limit 10, bytes 01 02 03 give "0x" (2),
        // then 5, then 8; the third byte would reach 11, so the result is "0x 01 02...".
        if (out.size() + 3 > limit) return out + "...";
        out += ' ';
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    return out;
}

VerdictTexts verdict_texts(const WatchRow& row, const RowStats& stats) {
    const RowVerdicts v = verdicts_of(row, stats);
    VerdictTexts t;
    t.seen = MessageText(v.seen ? watch_msg::kSeen : watch_msg::kNeverSeen);
    switch (v.template_fit) {
        case TemplateFit::Fits:
            // A Fits verdict gets a text only once the row was seen, so an unseen row makes no
            // claim about its template.
            if (v.seen) t.template_fit = MessageText(watch_msg::kFits);
            break;
        case TemplateFit::AnyPayload: t.template_fit = MessageText(watch_msg::kAnyPayload); break;
        case TemplateFit::DoesNotFit:
            t.template_fit = filled(watch_msg::kDoesNotFit,
                                    {std::to_string(stats.misfits), std::to_string(stats.messages)});
            break;
        case TemplateFit::BadTemplate: t.template_fit = MessageText(watch_msg::kBadTemplate); break;
    }
    // set stays empty when the row has no configured period. The AsSet and Off cases below rely on
    // verdicts_of providing median_ms for those verdicts.
    const std::string set = row.period_ms ? std::to_string(*row.period_ms) : std::string();
    switch (v.period) {
        case PeriodVerdict::NotTimed: break;
        case PeriodVerdict::Measuring: t.period = MessageText(watch_msg::kMeasuring); break;
        case PeriodVerdict::AsSet:
            t.period = filled(watch_msg::kPeriodAsSet, {number_text(*v.median_ms), set});
            break;
        case PeriodVerdict::Off:
            t.period = filled(watch_msg::kPeriodOff, {number_text(*v.median_ms), set});
            break;
    }
    switch (v.retained) {
        case RetainedVerdict::NotChecked: break;
        case RetainedVerdict::AsConfigured: t.retained = MessageText(watch_msg::kRetainedAsConfigured); break;
        case RetainedVerdict::NotRetained: t.retained = MessageText(watch_msg::kNotRetained); break;
        case RetainedVerdict::RetainedNotConfigured:
            t.retained = MessageText(watch_msg::kRetainedNotConfigured);
            break;
    }
    return t;
}

// A publish row must have been seen. Any row fails on a payload that did not fit, and a bad
// template fails only once messages have arrived, so an unseen subscribe row passes.
bool row_required_ok(const WatchRow& row, const RowStats& stats) {
    const RowVerdicts v = verdicts_of(row, stats);
    if (row.direction == WatchDirection::Publish && !v.seen) return false;
    return v.template_fit != TemplateFit::DoesNotFit &&
           !(v.seen && v.template_fit == TemplateFit::BadTemplate);
}

std::string watch_text(const WatchHeader& header, const WatchTable& table, const ShowText& show) {
    std::string text =
        show(filled(watch_msg::kSummary, {printable_text(header.server), printable_text(header.port),
                                          printable_text(header.client_id), std::to_string(table.total())})) +
        "\n";
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> heading;
    // The eleven headings, from kFirstHeading through kFirstHeading + 10, match the eleven cells
    // pushed for each row below.
    for (int index = watch_msg::kFirstHeading; index <= watch_msg::kFirstHeading + 10; ++index) {
        heading.push_back(show(MessageText(index)));
    }
    lines.push_back(heading);
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const SeenPayload* last = stats.last();
        const VerdictTexts v = verdict_texts(row, stats);
        lines.push_back(
            {show(MessageText(row.direction == WatchDirection::Publish ? watch_msg::kPublish
                                                                       : watch_msg::kSubscribe)),
             std::to_string(row.number), printable_text(row.topic), std::to_string(stats.messages),
             last ? payload_shown(last->bytes) : std::string(),
             last ? watch_clock_text(last->at) : std::string(),
             last ? show(MessageText(last->retained ? watch_msg::kYes : watch_msg::kNo)) : std::string(),
             show(v.seen), show(v.template_fit), show(v.period), show(v.retained)});
    }
    // Each column is as wide as its longest cell in UTF-16 units, heading included.
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& line : lines) {
        for (std::size_t c = 0; c < line.size(); ++c) widths[c] = std::max(widths[c], utf16_length(line[c]));
    }
    for (const auto& line : lines) {
        std::string out;
        for (std::size_t c = 0; c < line.size(); ++c) out += padded(line[c], widths[c]) + "  ";
        while (!out.empty() && out.back() == ' ') out.pop_back();
        text += out + "\n";
    }
    // The section appears when some unmatched topics are listed or some went unlisted. The
    // catch-all filter is shown in parentheses only when it is set.
    if (!table.unmatched().empty() || table.unmatched_not_listed() > 0) {
        text += show(MessageText(watch_msg::kUnmatchedTitle)) +
                (header.catch_all.empty() ? "" : " (" + printable_text(header.catch_all) + ")") + ":\n";
        for (const auto& [topic, entry] : table.unmatched()) {
            text += "  " + printable_text(topic) + "  " + std::to_string(entry.messages) + "  " +
                    payload_shown(entry.last.bytes) + "  " + watch_clock_text(entry.last.at) + "\n";
        }
        if (table.unmatched_not_listed() > 0) {
            text += "  " +
                    show(filled(watch_msg::kNotListed, {std::to_string(table.unmatched_not_listed())})) +
                    "\n";
        }
    }
    return text;
}

// Built by hand. Every string goes through json_quoted, and a row with no last payload gets null
// for its payload, time and retained flag.
std::string watch_json(const WatchHeader& header, const WatchTable& table) {
    std::string out = "{\"server\": " + json_quoted(header.server) +
                      ", \"port\": " + json_quoted(header.port) +
                      ", \"client_id\": " + json_quoted(header.client_id) +
                      ", \"catch_all\": " + json_quoted(header.catch_all) +
                      ", \"messages\": " + std::to_string(table.total()) + ", \"rows\": [";
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const RowVerdicts v = verdicts_of(row, stats);
        const SeenPayload* last = stats.last();
        // Only the first element is preceded by a bare newline, the rest by a comma and newline;
        // an empty table yields "[\n]".
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"direction\": " +
               json_quoted(row.direction == WatchDirection::Publish ? "publish" : "subscribe") +
               ", \"row\": " + std::to_string(row.number) + ", \"topic\": " + json_quoted(row.topic) +
               ", \"messages\": " + std::to_string(stats.messages) + ", \"last_payload\": " +
               (last ? json_quoted(payload_shown(last->bytes, kPayloadBytesKept * 3)) : "null") +
               ", \"last_time\": " + (last ? json_quoted(iso_time(last->at)) : "null") +
               ", \"last_retained\": " + (last ? (last->retained ? "true" : "false") : "null") +
               ", \"seen\": " + (v.seen ? "true" : "false") + ", \"template\": " +
               json_quoted(v.seen || v.template_fit != TemplateFit::Fits ? fit_key(v.template_fit) : "") +
               ", \"misfits\": " + std::to_string(stats.misfits) +
               ", \"period\": " + json_quoted(period_key(v.period)) +
               ", \"period_set_ms\": " + (row.period_ms ? std::to_string(*row.period_ms) : "null") +
               ", \"period_median_ms\": " + (v.median_ms ? number_text(*v.median_ms) : "null") +
               ", \"retained\": " + json_quoted(retained_key(v.retained)) +
               ", \"required_ok\": " + (row_required_ok(row, stats) ? "true" : "false") + "}";
    }
    out += "\n], \"unmatched\": [";
    // The unmatched entries are walked without an index, so a flag marks the first one for the
    // separator.
    bool first = true;
    for (const auto& [topic, entry] : table.unmatched()) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"topic\": " + json_quoted(topic) + ", \"messages\": " + std::to_string(entry.messages) +
               ", \"last_payload\": " + json_quoted(payload_shown(entry.last.bytes, kPayloadBytesKept * 3)) +
               ", \"last_time\": " + json_quoted(iso_time(entry.last.at)) + "}";
    }
    out += "\n], \"unmatched_not_listed\": " + std::to_string(table.unmatched_not_listed()) + "}\n";
    return out;
}

}  // namespace tessera::broker
