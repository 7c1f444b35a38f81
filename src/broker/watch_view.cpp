/*
 * Turns a WatchTable and the session's state into what the watch window shows and enables, as
 * plain values for the window to apply. These are the table and unmatched-topic lines built from
 * each row's stats and verdicts, the status and test-value messages as message ids with arguments,
 * and an enabled flag and hint for each control. The CSV exports read the same table:
 * watch_table_csv writes one line per row and per unmatched topic, and watch_log_csv writes one
 * line per logged message, naming the rows its topic reaches. Both exports start with a byte-order
 * mark, end lines in CR LF and pass every field through csv_field.
 */
#include "broker/watch_view.h"

#include <unordered_map>

#include "broker/template_fit.h"
#include "common/paths.h"
#include "common/printable_text.h"
#include "common/text.h"

namespace tessera::broker {

namespace {

// Shown in the confirmation; the whole payload is in the field the user edited.
constexpr std::size_t kQuestionPayloadChars = 200;

// There are only two directions, so anything that is not Publish reads as Subscribe.
MessageText direction_text(const WatchRow& row) {
    return MessageText(row.direction == WatchDirection::Publish ? watch_msg::kPublish
                                                                : watch_msg::kSubscribe);
}

// The Yes or No used for the Retained column in the window and in both exports.
MessageText yes_no(bool yes) { return MessageText(yes ? watch_msg::kYes : watch_msg::kNo); }

// A cell of the program's own: a number, a time, a payload or topic as shown.
MessageText words(std::string text) { return MessageText(words_as_they_stand(std::move(text))); }

// A field of a CSV line. Outside text (`outside`) that a spreadsheet would run as a formula
// gets a ' in front.
std::string csv_field(std::string_view text, bool outside) {
    // The ' guard comes before the quoting check, so a guarded field that also needs quotes keeps
    // its ' inside them: 'a,b is written as "'a,b".
    std::string field;
    if (outside && runs_as_spreadsheet_formula(text)) field = "'";
    field += text;
    // A comma, semicolon, double quote, CR or LF anywhere, or a space at either end, makes the
    // field quoted; an empty field stays unquoted.
    const bool quote = field.find_first_of(",;\"\r\n") != std::string::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) return field;
    std::string out = "\"";
    for (char c : field) {
        // Each double quote is doubled inside the quotes, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// A cell's text and whether it comes from outside, which csv_field needs for the formula guard;
// the text must outlive the call to csv_line.
struct CsvCell {
    std::string_view text;
    bool outside = false;
};

// Writes the cells in order, separated by commas, and ends the line with CR LF. Every export line
// goes through here except the table export's headings.
void csv_line(std::string& out, std::initializer_list<CsvCell> cells) {
    bool first = true;
    for (const CsvCell& cell : cells) {
        if (!first) out += ',';
        first = false;
        out += csv_field(cell.text, cell.outside);
    }
    out += "\r\n";
}

// Written first in both exports.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string kept_payload_text(std::string_view kept, std::size_t size) {
    // Hex takes three characters a byte; nothing kept is cut here.
    std::string text = payload_shown(kept, kPayloadBytesKept * 4);
    // Only a payload longer than what was kept gets "...": a 10000-byte payload shows the 4096
    // bytes kept plus "...", while a 100-byte payload shows as it is.
    if (size > kept.size()) text += "...";
    return text;
}

// Column c is headed by message id kFirstHeading + c, for kWatchColumns consecutive ids in
// watch_column order.
std::vector<MessageText> watch_headings() {
    std::vector<MessageText> headings;
    for (std::size_t c = 0; c < kWatchColumns; ++c) {
        headings.push_back(MessageText(watch_msg::kFirstHeading + static_cast<int>(c)));
    }
    return headings;
}

// Lines follow the table's rows one to one and in the same order, so line i describes rows()[i].
std::vector<WatchLine> watch_lines(const WatchTable& table) {
    std::vector<WatchLine> lines;
    lines.reserve(table.rows().size());
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const SeenPayload* last = stats.last();
        // verdicts_of decides the flags, while verdict_texts gives the words in the verdict cells
        // for the same row and stats.
        const RowVerdicts v = verdicts_of(row, stats);
        const VerdictTexts t = verdict_texts(row, stats);
        WatchLine line;
        using namespace watch_column;
        line.cells[kDirection] = direction_text(row);
        line.cells[kRow] = words(std::to_string(row.number));
        line.cells[kTopic] = words(printable_text(row.topic));
        line.cells[kMessages] = words(std::to_string(stats.messages));
        // A row not yet seen leaves its last-payload, time and retained cells, and whole_payload,
        // empty.
        if (last != nullptr) {
            // The cell holds payload_shown's own rendering, while whole_payload holds everything
            // kept, for the tooltip.
            line.cells[kLastPayload] = words(payload_shown(last->bytes));
            line.whole_payload = kept_payload_text(last->bytes, last->size);
            line.cells[kLastTime] = words(watch_clock_text(last->at));
            line.cells[kRetained] = yes_no(last->retained);
        }
        line.cells[kSeen] = t.seen;
        line.cells[kTemplate] = t.template_fit;
        line.cells[kPeriod] = t.period;
        line.cells[kRetainedAsSet] = t.retained;
        // What the converter should publish and did not; what a subscriber sends is up to others.
        line.flagged[kSeen] = !v.seen && row.direction == WatchDirection::Publish;
        // DoesNotFit always flags. BadTemplate flags only once the row has been seen, so an unseen
        // row is not flagged for its template alone.
        line.flagged[kTemplate] = v.template_fit == TemplateFit::DoesNotFit ||
                                  (v.template_fit == TemplateFit::BadTemplate && v.seen);
        line.flagged[kPeriod] = v.period == PeriodVerdict::Off;
        line.flagged[kRetainedAsSet] = v.retained == RetainedVerdict::NotRetained ||
                                       v.retained == RetainedVerdict::RetainedNotConfigured;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<MessageText> unmatched_headings() {
    // Headings 2 to 5 of the table (topic, messages, last payload, last time), in the same order
    // as the UnmatchedLine cells.
    return {MessageText(watch_msg::kFirstHeading + 2), MessageText(watch_msg::kFirstHeading + 3),
            MessageText(watch_msg::kFirstHeading + 4), MessageText(watch_msg::kFirstHeading + 5)};
}

std::vector<UnmatchedLine> unmatched_lines(const WatchTable& table) {
    std::vector<UnmatchedLine> lines;
    // unmatched() is a std::map, so the lines come sorted by topic bytes.
    for (const auto& [topic, entry] : table.unmatched()) {
        UnmatchedLine line;
        line.cells = {words(printable_text(topic)), words(std::to_string(entry.messages)),
                      words(payload_shown(entry.last.bytes)), words(watch_clock_text(entry.last.at))};
        line.whole_payload = kept_payload_text(entry.last.bytes, entry.last.size);
        lines.push_back(std::move(line));
    }
    if (table.unmatched_not_listed() > 0) {
        UnmatchedLine line;
        // The extra line fills only its first cell, with the count of messages on topics that are
        // not listed.
        line.cells[0] = MessageText(watch_msg::kNotListed, {std::to_string(table.unmatched_not_listed())});
        lines.push_back(std::move(line));
    }
    return lines;
}

MessageRef watch_status_message(const WatchStatus& status) {
    // Paused takes precedence only while Watching or Lost; a paused watch that is Connecting,
    // Failed or Stopped shows its state instead.
    if (status.paused && (status.state == WatchState::Watching || status.state == WatchState::Lost)) {
        return {watch_msg::kPaused, {std::to_string(status.not_counted)}};
    }
    switch (status.state) {
        case WatchState::Connecting:
            return {watch_msg::kConnecting,
                    {printable_text(status.server), printable_text(status.port),
                     printable_text(status.client_id)}};
        case WatchState::Watching:
            return {watch_msg::kSummary,
                    {printable_text(status.server), printable_text(status.port),
                     printable_text(status.client_id), std::to_string(status.messages)}};
        case WatchState::Lost: return {watch_msg::kLost, {printable_text(status.detail)}};
        case WatchState::Failed: return {watch_msg::kFailed, {printable_text(status.detail)}};
        case WatchState::Stopped: return {watch_msg::kEnded, {}};
    }
    // Reached only for a state value outside the enumerators, and gives an empty message.
    return {};
}

MessageRef test_value_message(const TestValueStatus& status) {
    switch (status.state) {
        case TestValueState::None: return {};
        case TestValueState::Pending: return {watch_msg::kTestValueSending, {printable_text(status.topic)}};
        case TestValueState::Sent:
            return {watch_msg::kTestValueSent, {printable_text(status.topic), std::to_string(status.qos)}};
        case TestValueState::Failed: return {watch_msg::kTestValueFailed, {printable_text(status.detail)}};
    }
    return {};
}

int test_value_refusal_message(const WatchRow* row) {
    // A null row (nothing selected) gets the same refusal as a publish row. The wildcard check
    // comes second, so a publish row with a wildcard reports kOnlySubscribeRows.
    if (row == nullptr || row->direction != WatchDirection::Subscribe) return watch_msg::kOnlySubscribeRows;
    if (row->wildcard) return watch_msg::kWildcardRow;
    return 0;
}

std::string test_value_payload(const WatchRow& row, std::string_view value) {
    return template_with_value(row.template_text, value);
}

MessageRef test_value_question(const WatchRow& row, std::string_view payload) {
    // Only the first kQuestionPayloadChars of the payload as shown go into the question; the topic
    // and QoS come from the row.
    return {
        watch_msg::kConfirmTestValue,
        {payload_shown(payload, kQuestionPayloadChars), printable_text(row.topic), std::to_string(row.qos)}};
}

WatchControls watch_controls(const WatchControlsInput& input) {
    WatchControls c;
    // connected is narrower than running: a watch whose connection was Lost can still be paused or
    // resumed, but nothing can be sent.
    const bool connected = input.started && input.state == WatchState::Watching;
    const bool running =
        input.started && (input.state == WatchState::Watching || input.state == WatchState::Lost);
    c.pause = running;
    c.pause_caption = input.paused ? watch_msg::kResume : watch_msg::kPause;
    c.pause_hint = input.paused ? watch_msg::kResumeHint : watch_msg::kPauseHint;
    // Clear and export stay enabled once a watch was started, whatever its state, even after it
    // failed or stopped.
    c.clear = input.started;
    c.export_files = input.started;
    const int refusal = test_value_refusal_message(input.selected);
    // The value and payload fields depend only on the selected row, not on the connection.
    c.test_value_fields = refusal == 0;
    // The first reason in this order wins: an unsuitable row, no connection, a test value still
    // pending, then an empty payload. Send is enabled only when none of them applies.
    if (refusal != 0) {
        c.send_hint = refusal;
    } else if (!connected) {
        c.send_hint = watch_msg::kNotConnected;
    } else if (input.test_value == TestValueState::Pending) {
        c.send_hint = watch_msg::kStillSending;
    } else if (input.payload_empty) {
        c.send_hint = watch_msg::kTypeValue;
    } else {
        c.send = true;
        c.send_hint = watch_msg::kSendHint;
    }
    return c;
}

std::string watch_table_csv(const WatchTable& table, const ShowText& show) {
    // The byte-order mark goes first, then the headings. These pass through show without the
    // formula guard, since they are the program's own words.
    std::string out(kByteOrderMark);
    bool first = true;
    for (const MessageText& heading : watch_headings()) {
        if (!first) out += ',';
        first = false;
        out += csv_field(show(heading), false);
    }
    out += "\r\n";
    // One line per row, in table order. The topic and payload are the only outside fields, and a
    // row not yet seen writes empty payload, time and retained fields.
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const SeenPayload* last = stats.last();
        const VerdictTexts t = verdict_texts(row, stats);
        const std::string number = std::to_string(row.number);
        const std::string count = std::to_string(stats.messages);
        const std::string payload = last ? kept_payload_text(last->bytes, last->size) : std::string();
        // Both exports pass true to watch_clock_text, while the window's cells use its default.
        const std::string time = last ? watch_clock_text(last->at, true) : std::string();
        const std::string retained = last ? show(yes_no(last->retained)) : "";
        const std::string direction = show(direction_text(row));
        const std::string seen = show(t.seen);
        const std::string template_fit = show(t.template_fit);
        const std::string period = show(t.period);
        const std::string retained_as_set = show(t.retained);
        csv_line(out, {{direction},
                       {number},
                       {row.topic, true},
                       {count},
                       {payload, true},
                       {time},
                       {retained},
                       {seen},
                       {template_fit},
                       {period},
                       {retained_as_set}});
    }
    const std::string no_row = show(MessageText(watch_msg::kNoRow));
    // Unmatched topics follow the rows, in map order. Each line has the kNoRow words as its
    // direction and empty row number and verdict fields, so every line has 11 fields.
    for (const auto& [topic, entry] : table.unmatched()) {
        const std::string count = std::to_string(entry.messages);
        const std::string payload = kept_payload_text(entry.last.bytes, entry.last.size);
        const std::string time = watch_clock_text(entry.last.at, true);
        const std::string retained = show(yes_no(entry.last.retained));
        csv_line(out, {{no_row},
                       {""},
                       {topic, true},
                       {count},
                       {payload, true},
                       {time},
                       {retained},
                       {""},
                       {""},
                       {""},
                       {""}});
    }
    return out;
}

std::string watch_log_csv(const WatchTable& table, const WatchLog& log, const ShowText& show) {
    std::string out(kByteOrderMark);
    // The Topic and Retained headings reuse the table's heading ids 2 and 6; the others have
    // messages of their own.
    const std::string headings[] = {show(MessageText(watch_msg::kTime)),
                                    show(MessageText(watch_msg::kFirstHeading + 2)),
                                    show(MessageText(watch_msg::kRows)),
                                    show(MessageText(watch_msg::kQos)),
                                    show(MessageText(watch_msg::kFirstHeading + 6)),
                                    show(MessageText(watch_msg::kBytes)),
                                    show(MessageText(watch_msg::kPayloadHeading))};
    csv_line(out, {{headings[0]},
                   {headings[1]},
                   {headings[2]},
                   {headings[3]},
                   {headings[4]},
                   {headings[5]},
                   {headings[6]}});
    // The rows a topic reaches, worked out once per topic.
    std::unordered_map<std::string, std::string> rows_of;
    const std::string yes = show(yes_no(true));
    const std::string no = show(yes_no(false));
    const std::string publish = show(MessageText(watch_msg::kPublish));
    const std::string subscribe = show(MessageText(watch_msg::kSubscribe));
    // Lines keep the order of log.messages(); the cache entry for a topic is filled on its first
    // appearance.
    for (const LoggedMessage& m : log.messages()) {
        auto it = rows_of.find(m.topic);
        if (it == rows_of.end()) {
            std::string rows;
            for (std::size_t index : table.rows_for(m.topic)) {
                const WatchRow& row = table.rows()[index];
                if (!rows.empty()) rows += "; ";
                // A topic that reaches several rows lists them in rows_for order, joined by "; ",
                // as in "Publish 2; Subscribe 1" in the words show gives.
                rows += (row.direction == WatchDirection::Publish ? publish : subscribe) + " " +
                        std::to_string(row.number);
            }
            // A topic no row names gets the kNoRow words, the same words the table export uses as
            // the direction for such topics.
            if (rows.empty()) rows = show(MessageText(watch_msg::kNoRow));
            it = rows_of.emplace(m.topic, std::move(rows)).first;
        }
        const std::string time = watch_clock_text(m.at, true);
        const std::string qos = std::to_string(m.qos);
        // Bytes is the payload's whole size, while the payload field holds only what was kept,
        // with "..." when it was cut.
        const std::string size = std::to_string(m.size);
        const std::string payload = kept_payload_text(m.payload, m.size);
        csv_line(
            out,
            {{time}, {m.topic, true}, {it->second}, {qos}, {m.retained ? yes : no}, {size}, {payload, true}});
    }
    return out;
}

std::filesystem::path watch_log_file(const std::filesystem::path& table_file) {
    std::filesystem::path log = table_file;
    // Keeps the directory and replaces the file name: "out/plant.csv" becomes "out/plant_log.csv",
    // and a name without an extension just gets "_log". The stem and extension are joined as UTF-8
    // text and converted back to a path.
    log.replace_filename(
        utf8_to_path(path_to_utf8(table_file.stem()) + "_log" + path_to_utf8(table_file.extension())));
    return log;
}

}  // namespace tessera::broker
