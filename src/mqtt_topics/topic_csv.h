#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {


// One topic table as a CSV file, for spreadsheets.
//
// The header row names the columns by their attribute in MQTT_Set_Topic.xml: first the columns
// the topic editor shows, in its order, then the ones it carries unseen, so that an export
// holds every field and imports back exactly.
//
// Writing: UTF-8 with a byte-order mark, comma separators, CR LF after every line, the rows of
// the table (up to its end). A field is quoted (quotes doubled) when it holds a comma, a
// semicolon, a quote or a line break, or starts or ends with a blank, so spreadsheets keep it
// as it stands. Safe for spreadsheets (TopicCsvExport), a field a spreadsheet would run as a
// formula (runs_as_spreadsheet_formula: it starts with = + - @, TAB or CR and is no plain
// number such as -5) gets a ' in front, so that a spreadsheet shows it as text; the reader
// removes that ' again. So that every export reads back exactly, a field
// that starts with ' followed by one of those characters or another ' always gets a ' too.
//
// Reading takes what spreadsheets write: with or without the byte-order mark; comma, semicolon
// or tab separators, whichever comes first in the header line; CR LF, LF or CR line ends;
// quoted fields holding separators, doubled quotes and line breaks. Columns are found by
// header name (letter case ignored) in any order; a column the file lacks is empty in every
// row. Empty lines at the end of the file are ignored.
//
// Errors name the line where the record starts (the header is line 1) and the column, and all
// of them are reported: an unknown or repeated column name, a row with more fields than the
// header, a field that is not UTF-8, a quoted field never closed, a blank topic inside the
// data (it would end the table), more than 1024 rows, a file without a header, a line of more
// than kMaxCsvFields fields, a field longer than kMaxCsvFieldBytes, a field holding a
// character the topic file cannot hold (NUL and the other control characters but TAB, CR and
// LF; U+FFFE, U+FFFF) or a byte-order mark. The time taken grows in step with the file's
// size, however many columns its lines have.

// Far above any real table (14 columns) and template, far below what hangs or exhausts memory.
inline constexpr std::size_t kMaxCsvFields = 1024;
inline constexpr std::size_t kMaxCsvFieldBytes = 64 * 1024;

struct TopicCsvExport {
    bool safe_for_spreadsheets = false;
};

// The table's column indexes in CSV order.
std::vector<std::size_t> topic_csv_columns(TopicTableKind kind);

std::string topic_csv_text(const TopicTable& table, TopicCsvExport options = {});

// The rows an export leaves out: from the end of the table (its first row with a blank topic)
// on, those that hold data (a cell with more than blanks; a check box only when ticked). An
// import could not take them back (a blank topic inside the data is refused), so the export
// says how many there are instead.
struct TopicCsvLeftOut {
    std::size_t rows = 0;     // rows holding data from the end on
    std::size_t end_row = 0;  // the first row with a blank topic, from 1 (when rows > 0)
};
TopicCsvLeftOut topic_csv_left_out(const TopicTable& table);
// "[MQTT Publish] not exported: 3 row(s) with data from row 7 on, ..." (message 1251); empty
// when none.
MessageText topic_csv_left_out_text(TopicTableKind kind, const TopicCsvLeftOut& left_out);

struct TopicCsvError {
    std::size_t line = 0;  // from 1
    std::string column;    // the header name; empty when the error concerns the whole line
    MessageText message;   // for the user, messages of the table
    bool operator==(const TopicCsvError&) const = default;
};

struct TopicCsvRead {
    TopicTable table;                    // the rows read, as far as they could be read
    std::vector<std::size_t> row_lines;  // the line of the file where each row starts
    std::vector<TopicCsvError> errors;   // in line order
    bool ok() const { return errors.empty(); }
};

// Reads the bytes as a table of the kind and checks the file's structure (not the values).
TopicCsvRead read_topic_csv(std::string_view bytes, TopicTableKind kind);

// "line N, column NAME: message", or "line N: message" without a column (message 1174 / 1175).
MessageText topic_csv_error_text(const TopicCsvError& error);

// Message-table indexes of the CSV exchange's texts.
namespace topic_csv_message {
inline constexpr int kErrorAtColumn = 1174;   // "line %1, column %2: %3"
inline constexpr int kErrorAtLine = 1175;     // "line %1: %2"
inline constexpr int kErrorAtColumnOfRow = 1210;  // "line %1 (row %2), column %3: %4"
inline constexpr int kErrorAtLineOfRow = 1211;    // "line %1 (row %2): %3"
inline constexpr int kBlankTopic = 1176;
inline constexpr int kTooManyRows = 1177;
inline constexpr int kTooManyFields = 1178;
inline constexpr int kNotUtf8 = 1179;
inline constexpr int kUnknownColumn = 1180;
inline constexpr int kRepeatedColumn = 1181;
inline constexpr int kOpenQuote = 1182;
inline constexpr int kNoHeader = 1183;
inline constexpr int kLeftOut = 1251;  // "%1 not exported: %2 row(s) with data from row %3 on, ..."
inline constexpr int kFieldTooLong = 1345;         // %1: the limit in bytes
inline constexpr int kTooManyColumns = 1346;       // %1: the limit
inline constexpr int kUnwritableCharacter = 1347;  // %1: the character ("U+0000")
inline constexpr int kByteOrderMarkInside = 1348;
}  // namespace topic_csv_message

}  // namespace tessera
