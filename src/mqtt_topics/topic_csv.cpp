#include "mqtt_topics/topic_csv.h"

#include <algorithm>
#include <optional>

#include "common/printable_text.h"
#include "common/text.h"
#include "mqtt_topics/topic_values.h"

namespace tessera {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Errors of the file's encoding: UTF-16, and a byte-order mark in front of a column name.
constexpr int kUtf16Message = 1301;
constexpr int kByteOrderMarkInNameMessage = 1302;

struct CsvRecord {
    std::size_t line = 0;
    std::vector<std::string> fields;  // the first kMaxCsvFields fields
    bool more_fields = false;         // the line has more, which were skipped
};

struct OpenQuote {
    std::size_t line = 0;
    std::size_t field = 0;
};

struct CsvRecords {
    std::vector<CsvRecord> records;
    std::optional<OpenQuote> open_quote;  // the text ended inside a quoted field
};

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

// The separator of the file: the first comma, semicolon or tab of the header line outside
// quotes (spreadsheets save "text, tab separated" too; no column name holds any of them).
char separator_of(std::string_view text) {
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == ',' || c == ';' || c == '\t') return c;
            if (is_line_break(c)) break;
        }
    }
    return ',';
}

// Splits the text into records as RFC 4180 describes, leniently: characters after a closing
// quote are kept as they stand, and a quote inside an unquoted field is an ordinary character.
CsvRecords split_records(std::string_view text, char separator) {
    CsvRecords out;
    std::size_t i = 0;
    std::size_t line = 1;
    const std::size_t n = text.size();
    // Consumes one line break at i (CR LF counts as one).
    const auto take_line_break = [&](std::string* into) {
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
            if (into) into->append("\r\n");
            i += 2;
        } else {
            if (into) into->push_back(text[i]);
            ++i;
        }
        ++line;
    };
    while (i < n) {
        CsvRecord record;
        record.line = line;
        bool record_done = false;
        while (!record_done) {
            std::string field;
            if (i < n && text[i] == '"') {
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field.push_back('"');
                            i += 2;
                        } else {
                            ++i;
                            closed = true;
                            break;
                        }
                    } else if (is_line_break(text[i])) {
                        take_line_break(&field);
                    } else {
                        field.push_back(text[i++]);
                    }
                }
                if (!closed) {
                    out.open_quote = OpenQuote{record.line, record.fields.size()};
                    if (record.fields.size() < kMaxCsvFields) record.fields.push_back(std::move(field));
                    else record.more_fields = true;
                    out.records.push_back(std::move(record));
                    return out;
                }
            }
            while (i < n && text[i] != separator && !is_line_break(text[i])) field.push_back(text[i++]);
            if (record.fields.size() < kMaxCsvFields) record.fields.push_back(std::move(field));
            else record.more_fields = true;
            if (i >= n) {
                record_done = true;
            } else if (text[i] == separator) {
                ++i;
            } else {
                take_line_break(nullptr);
                record_done = true;
            }
        }
        out.records.push_back(std::move(record));
    }
    return out;
}

bool all_empty(const CsvRecord& record) {
    for (const std::string& f : record.fields) {
        if (!f.empty()) return false;
    }
    return true;
}

bool needs_quotes(std::string_view field) {
    if (field.empty()) return false;
    if (field.front() == ' ' || field.front() == '\t' || field.back() == ' ' || field.back() == '\t') return true;
    return field.find_first_of(",;\"\r\n") != std::string_view::npos;
}

// The first characters that can make a spreadsheet take a cell as a formula. The reader takes
// a ' away before any of them, so that files written before plain numbers went without one
// still read as they were meant.
bool starts_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

// A field written with a ' in front so a spreadsheet shows it as text: the ' that the reader
// removes. A field that itself starts with ' and then such a character (or another ') gets
// one too in every export, so that the reader's removal gives it back unchanged.
bool escaped_for_spreadsheets(std::string_view field) {
    return field.size() > 1 && field[0] == '\'' && (starts_formula(field[1]) || field[1] == '\'');
}

bool needs_apostrophe(std::string_view field, bool safe_for_spreadsheets) {
    if (field.empty()) return false;
    if (field[0] == '\'') return escaped_for_spreadsheets(field);
    return safe_for_spreadsheets && runs_as_spreadsheet_formula(field);
}

void append_field(std::string& out, std::string_view field, bool safe_for_spreadsheets = false) {
    std::string with_apostrophe;
    if (needs_apostrophe(field, safe_for_spreadsheets)) {
        with_apostrophe = "'" + std::string(field);
        field = with_apostrophe;
    }
    if (!needs_quotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

class Reader {
public:
    explicit Reader(TopicTableKind kind) : result_{TopicTable(kind), {}, {}} {}

    TopicCsvRead read(std::string_view bytes) {
        // A spreadsheet's "Unicode text": one error for the file, not one per line of NULs.
        if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
            (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0'))) {
            error(1, "", kUtf16Message);
            return std::move(result_);
        }
        if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
        CsvRecords parsed = split_records(bytes, separator_of(bytes));
        std::vector<CsvRecord>& records = parsed.records;
        if (!parsed.open_quote) {
            while (records.size() > 1 && all_empty(records.back())) records.pop_back();
        }
        if (records.empty()) {
            error(1, "", topic_csv_message::kNoHeader);
            return std::move(result_);
        }
        read_header(records.front());
        for (std::size_t r = 1; r < records.size(); ++r) read_row(records[r]);
        if (parsed.open_quote) {
            error(parsed.open_quote->line, header_name(parsed.open_quote->field), topic_csv_message::kOpenQuote);
        }
        return std::move(result_);
    }

private:
    void error(std::size_t line, std::string column, int message) {
        result_.errors.push_back({line, std::move(column), MessageText(message)});
    }
    void error(std::size_t line, std::string column, int message, std::string argument) {
        result_.errors.push_back({line, std::move(column), MessageText(message, {std::move(argument)})});
    }

    std::string header_name(std::size_t field) const {
        return field < header_.size() ? header_[field] : std::string();
    }

    void read_header(const CsvRecord& header) {
        if (header.more_fields) {
            error(header.line, "", topic_csv_message::kTooManyColumns, std::to_string(kMaxCsvFields));
        }
        const auto columns = result_.table.columns();
        std::vector<bool> taken(columns.size(), false);
        for (std::size_t f = 0; f < header.fields.size(); ++f) {
            std::string name = trim(header.fields[f]);
            // A second mark (a file saved twice with one) or one before a later name: named,
            // and the column still found, so its rows are read.
            const bool marked = name.starts_with(kByteOrderMark);
            if (marked) name = trim(std::string_view(name).substr(kByteOrderMark.size()));
            std::optional<std::size_t> column;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (equals_ignore_case(name, columns[c].attribute)) column = c;
            }
            const bool readable = is_valid_utf8(name);
            header_.push_back(column ? std::string(columns[*column].attribute) : readable ? name : "");
            target_.push_back(column);
            if (marked) error(header.line, header_.back(), kByteOrderMarkInNameMessage);
            nameless_.push_back(false);
            if (!readable) {
                error(header.line, "", topic_csv_message::kNotUtf8);
            } else if (!column) {
                // A nameless column is left over from a spreadsheet; it matters only if it holds data.
                if (!name.empty()) error(header.line, name, topic_csv_message::kUnknownColumn);
                else nameless_[f] = true;
            } else if (taken[*column]) {
                error(header.line, name, topic_csv_message::kRepeatedColumn);
                target_.back().reset();
            } else {
                taken[*column] = true;
            }
        }
    }

    void read_row(const CsvRecord& record) {
        if (result_.table.row_count() == kMaxTopicRows) {
            if (!reported_too_many_) error(record.line, "", topic_csv_message::kTooManyRows);
            reported_too_many_ = true;
            return;
        }
        TopicRow row = result_.table.empty_row();
        if (record.fields.size() > header_.size() || record.more_fields) {
            error(record.line, "", topic_csv_message::kTooManyFields);
        }
        for (std::size_t f = 0; f < record.fields.size() && f < header_.size(); ++f) {
            std::string_view text = record.fields[f];
            // The ' an export safe for spreadsheets put in front is not part of the field.
            if (escaped_for_spreadsheets(text)) text.remove_prefix(1);
            if (text.size() > kMaxCsvFieldBytes) {
                error(record.line, header_[f], topic_csv_message::kFieldTooLong, std::to_string(kMaxCsvFieldBytes));
            } else if (!is_valid_utf8(text)) {
                error(record.line, header_[f], topic_csv_message::kNotUtf8);
            } else if (const auto bad = first_unwritable_xml_character(text)) {
                error(record.line, header_[f], topic_csv_message::kUnwritableCharacter, character_name(*bad));
            } else if (text.find(kByteOrderMark) != std::string_view::npos) {
                error(record.line, header_[f], topic_csv_message::kByteOrderMarkInside);
            } else if (target_[f]) {
                row[*target_[f]] = std::string(text);
            } else if (!text.empty() && nameless_[f]) {
                error(record.line, "", topic_csv_message::kUnknownColumn);
            }
        }
        if (trim(row[kTopicColumn]).empty()) {
            error(record.line, result_.table.columns()[kTopicColumn].attribute, topic_csv_message::kBlankTopic);
        }
        result_.table.append_row(std::move(row));
        result_.row_lines.push_back(record.line);
    }

    TopicCsvRead result_;
    std::vector<std::string> header_;                // the column name of each field
    std::vector<std::optional<std::size_t>> target_;  // the table column of each field
    std::vector<bool> nameless_;  // the field's column has no name
    bool reported_too_many_ = false;
};

}  // namespace

std::vector<std::size_t> topic_csv_columns(TopicTableKind kind) {
    const auto columns = topic_columns(kind);
    std::vector<std::size_t> order;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].shown) order.push_back(c);
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c].shown) order.push_back(c);
    }
    return order;
}

std::string topic_csv_text(const TopicTable& table, TopicCsvExport options) {
    const std::vector<std::size_t> order = topic_csv_columns(table.kind());
    const auto columns = table.columns();
    std::string out(kByteOrderMark);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0) out += ',';
        append_field(out, columns[order[i]].attribute);
    }
    out += "\r\n";
    const std::size_t length = table.length();
    for (std::size_t r = 0; r < length; ++r) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (i > 0) out += ',';
            append_field(out, table.cell(r, order[i]), options.safe_for_spreadsheets);
        }
        out += "\r\n";
    }
    return out;
}

TopicCsvLeftOut topic_csv_left_out(const TopicTable& table) {
    TopicCsvLeftOut left_out;
    const auto columns = table.columns();
    for (std::size_t r = table.length(); r < table.row_count(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string value = trim(table.cell(r, c));
            const bool data = cell_value_rule(columns[c].attribute) == CellValueRule::CheckBox
                                  ? is_checked(value)
                                  : !value.empty();
            if (!data) continue;
            ++left_out.rows;
            break;
        }
    }
    if (left_out.rows > 0) left_out.end_row = table.length() + 1;
    return left_out;
}

MessageText topic_csv_left_out_text(TopicTableKind kind, const TopicCsvLeftOut& left_out) {
    if (left_out.rows == 0) return {};
    const int tag = kind == TopicTableKind::Publish ? 1155 : 1156;  // "[MQTT Publish]", "[MQTT Subscribe]"
    return MessageRef{topic_csv_message::kLeftOut, {"", std::to_string(left_out.rows), std::to_string(left_out.end_row)}}
        .with(1, MessageText(tag));
}

TopicCsvRead read_topic_csv(std::string_view bytes, TopicTableKind kind) {
    TopicCsvRead result = Reader(kind).read(bytes);
    std::stable_sort(result.errors.begin(), result.errors.end(),
                     [](const TopicCsvError& a, const TopicCsvError& b) { return a.line < b.line; });
    return result;
}

MessageText topic_csv_error_text(const TopicCsvError& error) {
    if (error.column.empty()) {
        return MessageRef{topic_csv_message::kErrorAtLine, {std::to_string(error.line)}}.with(2, error.message);
    }
    // An unknown column's name is the file's text: shown with its control characters escaped.
    return MessageRef{topic_csv_message::kErrorAtColumn, {std::to_string(error.line), printable_text(error.column)}}
        .with(3, error.message);
}

}  // namespace tessera
