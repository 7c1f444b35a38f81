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

std::string direction_text(const WatchRow& row, const MessageTable& messages) {
    return messages[row.direction == WatchDirection::Publish ? watch_msg::kPublish : watch_msg::kSubscribe];
}

// A field of a CSV line. Outside text (`outside`) that a spreadsheet would run as a formula
// gets a ' in front.
std::string csv_field(std::string_view text, bool outside) {
    std::string field;
    if (outside && runs_as_spreadsheet_formula(text)) field = "'";
    field += text;
    const bool quote = field.find_first_of(",;\"\r\n") != std::string::npos ||
                       (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!quote) return field;
    std::string out = "\"";
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

struct CsvCell {
    std::string_view text;
    bool outside = false;
};

void csv_line(std::string& out, std::initializer_list<CsvCell> cells) {
    bool first = true;
    for (const CsvCell& cell : cells) {
        if (!first) out += ',';
        first = false;
        out += csv_field(cell.text, cell.outside);
    }
    out += "\r\n";
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string kept_payload_text(std::string_view kept, std::size_t size) {
    // Hex takes three characters a byte; nothing kept is cut here.
    std::string text = payload_shown(kept, kPayloadBytesKept * 4);
    if (size > kept.size()) text += "...";
    return text;
}

std::vector<std::string> watch_headings(const MessageTable& messages) {
    std::vector<std::string> headings;
    for (std::size_t c = 0; c < kWatchColumns; ++c) {
        headings.push_back(messages[watch_msg::kFirstHeading + static_cast<int>(c)]);
    }
    return headings;
}

std::vector<WatchLine> watch_lines(const WatchTable& table, const MessageTable& messages) {
    std::vector<WatchLine> lines;
    lines.reserve(table.rows().size());
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const SeenPayload* last = stats.last();
        const RowVerdicts v = verdicts_of(row, stats);
        const VerdictTexts t = verdict_texts(row, stats, messages);
        WatchLine line;
        using namespace watch_column;
        line.cells[kDirection] = direction_text(row, messages);
        line.cells[kRow] = std::to_string(row.number);
        line.cells[kTopic] = printable_text(row.topic);
        line.cells[kMessages] = std::to_string(stats.messages);
        if (last != nullptr) {
            line.cells[kLastPayload] = payload_shown(last->bytes);
            line.whole_payload = kept_payload_text(last->bytes, last->size);
            line.cells[kLastTime] = watch_clock_text(last->at);
            line.cells[kRetained] = messages[last->retained ? watch_msg::kYes : watch_msg::kNo];
        }
        line.cells[kSeen] = t.seen;
        line.cells[kTemplate] = t.template_fit;
        line.cells[kPeriod] = t.period;
        line.cells[kRetainedAsSet] = t.retained;
        // What the converter should publish and did not; what a subscriber sends is up to others.
        line.flagged[kSeen] = !v.seen && row.direction == WatchDirection::Publish;
        line.flagged[kTemplate] = v.template_fit == TemplateFit::DoesNotFit ||
                                  (v.template_fit == TemplateFit::BadTemplate && v.seen);
        line.flagged[kPeriod] = v.period == PeriodVerdict::Off;
        line.flagged[kRetainedAsSet] = v.retained == RetainedVerdict::NotRetained ||
                                       v.retained == RetainedVerdict::RetainedNotConfigured;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> unmatched_headings(const MessageTable& messages) {
    return {messages[watch_msg::kFirstHeading + 2], messages[watch_msg::kFirstHeading + 3],
            messages[watch_msg::kFirstHeading + 4], messages[watch_msg::kFirstHeading + 5]};
}

std::vector<UnmatchedLine> unmatched_lines(const WatchTable& table, const MessageTable& messages) {
    std::vector<UnmatchedLine> lines;
    for (const auto& [topic, entry] : table.unmatched()) {
        UnmatchedLine line;
        line.cells = {printable_text(topic), std::to_string(entry.messages), payload_shown(entry.last.bytes),
                      watch_clock_text(entry.last.at)};
        line.whole_payload = kept_payload_text(entry.last.bytes, entry.last.size);
        lines.push_back(std::move(line));
    }
    if (table.unmatched_not_listed() > 0) {
        UnmatchedLine line;
        line.cells[0] =
            messages.text(MessageRef{watch_msg::kNotListed, {std::to_string(table.unmatched_not_listed())}});
        lines.push_back(std::move(line));
    }
    return lines;
}

MessageRef watch_status_message(const WatchStatus& status) {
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
    if (row == nullptr || row->direction != WatchDirection::Subscribe) return watch_msg::kOnlySubscribeRows;
    if (row->wildcard) return watch_msg::kWildcardRow;
    return 0;
}

std::string test_value_payload(const WatchRow& row, std::string_view value) {
    return template_with_value(row.template_text, value);
}

MessageRef test_value_question(const WatchRow& row, std::string_view payload) {
    return {
        watch_msg::kConfirmTestValue,
        {payload_shown(payload, kQuestionPayloadChars), printable_text(row.topic), std::to_string(row.qos)}};
}

WatchControls watch_controls(const WatchControlsInput& input) {
    WatchControls c;
    const bool connected = input.started && input.state == WatchState::Watching;
    const bool running =
        input.started && (input.state == WatchState::Watching || input.state == WatchState::Lost);
    c.pause = running;
    c.pause_caption = input.paused ? watch_msg::kResume : watch_msg::kPause;
    c.pause_hint = input.paused ? watch_msg::kResumeHint : watch_msg::kPauseHint;
    c.clear = input.started;
    c.export_files = input.started;
    const int refusal = test_value_refusal_message(input.selected);
    c.test_value_fields = refusal == 0;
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

std::string watch_table_csv(const WatchTable& table, const MessageTable& messages) {
    std::string out(kByteOrderMark);
    const std::vector<std::string> headings = watch_headings(messages);
    bool first = true;
    for (const std::string& heading : headings) {
        if (!first) out += ',';
        first = false;
        out += csv_field(heading, false);
    }
    out += "\r\n";
    for (std::size_t i = 0; i < table.rows().size(); ++i) {
        const WatchRow& row = table.rows()[i];
        const RowStats& stats = table.stats()[i];
        const SeenPayload* last = stats.last();
        const VerdictTexts t = verdict_texts(row, stats, messages);
        const std::string number = std::to_string(row.number);
        const std::string count = std::to_string(stats.messages);
        const std::string payload = last ? kept_payload_text(last->bytes, last->size) : std::string();
        const std::string time = last ? watch_clock_text(last->at, true) : std::string();
        const std::string retained = last ? messages[last->retained ? watch_msg::kYes : watch_msg::kNo] : "";
        csv_line(out, {{direction_text(row, messages)},
                       {number},
                       {row.topic, true},
                       {count},
                       {payload, true},
                       {time},
                       {retained},
                       {t.seen},
                       {t.template_fit},
                       {t.period},
                       {t.retained}});
    }
    for (const auto& [topic, entry] : table.unmatched()) {
        const std::string count = std::to_string(entry.messages);
        const std::string payload = kept_payload_text(entry.last.bytes, entry.last.size);
        const std::string time = watch_clock_text(entry.last.at, true);
        const std::string retained = messages[entry.last.retained ? watch_msg::kYes : watch_msg::kNo];
        csv_line(out, {{messages[watch_msg::kNoRow]},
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

std::string watch_log_csv(const WatchTable& table, const WatchLog& log, const MessageTable& messages) {
    std::string out(kByteOrderMark);
    csv_line(out, {{messages[watch_msg::kTime]},
                   {messages[watch_msg::kFirstHeading + 2]},
                   {messages[watch_msg::kRows]},
                   {messages[watch_msg::kQos]},
                   {messages[watch_msg::kFirstHeading + 6]},
                   {messages[watch_msg::kBytes]},
                   {messages[watch_msg::kPayloadHeading]}});
    // The rows a topic reaches, worked out once per topic.
    std::unordered_map<std::string, std::string> rows_of;
    const std::string yes = messages[watch_msg::kYes];
    const std::string no = messages[watch_msg::kNo];
    for (const LoggedMessage& m : log.messages()) {
        auto it = rows_of.find(m.topic);
        if (it == rows_of.end()) {
            std::string rows;
            for (std::size_t index : table.rows_for(m.topic)) {
                const WatchRow& row = table.rows()[index];
                if (!rows.empty()) rows += "; ";
                rows += direction_text(row, messages) + " " + std::to_string(row.number);
            }
            if (rows.empty()) rows = messages[watch_msg::kNoRow];
            it = rows_of.emplace(m.topic, std::move(rows)).first;
        }
        const std::string time = watch_clock_text(m.at, true);
        const std::string qos = std::to_string(m.qos);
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
    log.replace_filename(
        utf8_to_path(path_to_utf8(table_file.stem()) + "_log" + path_to_utf8(table_file.extension())));
    return log;
}

}  // namespace tessera::broker
