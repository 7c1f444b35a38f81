/*
 * Checks that topic tables survive a trip through CSV text and that the reader reports every
 * structural fault it finds. Each test builds or reads a TopicTable, writes it with
 * topic_csv_text, reads it with read_topic_csv, and compares tables, rows, cells or error
 * messages. Errors are rendered through the English message table, so expectations are the exact
 * words a user sees, in the order the reader reports them. The cases cover comma, semicolon and
 * tab files, a byte-order mark, CRLF, LF and lone CR line ends, columns found by name, formula
 * escaping, encodings, and the row, field and size limits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/message_table.h"
#include "mqtt_topics/topic_csv.h"
#include "support/english_messages.h"

namespace tessera {
namespace {

using namespace std::string_literals;
using testing::english_messages;

// Defaults to the subscribe table, so every structure-error case below is read as a subscribe
// table.
TopicCsvRead read(std::string_view bytes, TopicTableKind kind = TopicTableKind::Subscribe) {
    return read_topic_csv(bytes, kind);
}

std::vector<std::string> error_texts(const TopicCsvRead& r) {
    std::vector<std::string> out;
    for (const TopicCsvError& e : r.errors) out.push_back(english_messages().text(topic_csv_error_text(e)));
    return out;
}

// Starts from the table's empty row so columns not named keep their empty text; column_of is
// dereferenced unchecked, so each name must be a column of that table kind.
TopicRow row_of(const TopicTable& table, std::vector<std::pair<const char*, std::string>> fields) {
    TopicRow row = table.empty_row();
    for (const auto& [name, text] : fields) row[*table.column_of(name)] = text;
    return row;
}

TEST(TopicCsv, HeaderHasTheShownColumnsInEditorOrderThenTheHiddenOnes) {
    TopicTable pub(TopicTableKind::Publish);
    pub.append_row(row_of(pub, {{"Topic", "a/b"}, {"DataType", "Int"}, {"Time", "100"}, {"IPAddress", "1.2.3.4"}}));
    // Unset fields export as nothing between commas, and the file opens with a UTF-8 byte-order
    // mark and ends each line with CRLF.
    EXPECT_EQ(topic_csv_text(pub),
              "\xEF\xBB\xBFTopic,Retained,QoS,DataType,Dimension,Position,Template,OnChange,OnCMD,OnTimer,Time,"
              "Mnemonic,IPAddress,FormatHex,InputTemplate\r\n"
              "a/b,,,Int,,,,,,,100,,1.2.3.4,,\r\n");
    const TopicTable sub(TopicTableKind::Subscribe);
    // A table with no rows still writes its header line.
    EXPECT_EQ(topic_csv_text(sub),
              "\xEF\xBB\xBFTopic,QoS,DataType,Dimension,Position,Template,Mnemonic,Retained,IPAddress,Port,"
              "EthType,InputTemplate,FormatHex\r\n");
}

TEST(TopicCsv, EveryKindOfTextSurvivesExportAndImport) {
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        TopicTable table(kind);
        // The texts hold quotes, separators, line ends, edge blanks, and leading =, +, -, @, tab
        // or apostrophes that a spreadsheet might read as a formula or number.
        const std::vector<std::string> texts = {
            "plain",        "Grüße/温度/℃",       "say \"hi\"",  "a,b",      "a;b",          "line1\r\nline2",
            "lf\nonly",     "  leading blanks", "trailing ", "\"",       "\"\"quoted\"\"", "$VALUE$,\"x\";y\n",
            "=1+2",         "\ttab",            "cr\ronly",  "",
            "'=already escaped", "''", "'", "'plain", "@SUM(A1)", "-5", "+1", "'-5", "-1.5e3",
        };
        const std::size_t columns = table.column_count();
        for (std::size_t r = 0; r < texts.size(); ++r) {
            TopicRow row = table.empty_row();
            // Rotating by r + c puts each text in every column in some row; for example, row 0,
            // column 1 and row 1, column 0 both get "Grüße/温度/℃".
            for (std::size_t c = 0; c < columns; ++c) row[c] = texts[(r + c) % texts.size()];
            // The topic is made unique and never blank, because a blank topic inside the data is
            // an error that would end the table.
            row[kTopicColumn] = "topic " + std::to_string(r) + " " + texts[r];
            table.append_row(std::move(row));
        }
        // Both modes must read back to the same table and re-export byte for byte, so the reader
        // takes off exactly the apostrophes the safe export added.
        for (const bool safe : {false, true}) {
            SCOPED_TRACE(safe ? "safe for spreadsheets" : "exact");
            const std::string file = topic_csv_text(table, {safe});
            const TopicCsvRead back = read(file, kind);
            EXPECT_TRUE(back.ok()) << error_texts(back).front();
            EXPECT_EQ(back.table, table);
            EXPECT_EQ(topic_csv_text(back.table, {safe}), file);
        }
    }
}

TEST(TopicCsv, SafeForSpreadsheetsPutsAnApostropheBeforeFormulasOnlyNotBeforeNumbers) {
    TopicTable table(TopicTableKind::Subscribe);
    const std::vector<std::string> topics = {"=HYPERLINK(1)", "+1+A1", "-1", "@A1", "\tt", "\rr",
                                             "a=b", "'=x", "'a", "'", "+3.25", "-x", "'-5"};
    for (const std::string& topic : topics) {
        TopicRow row = table.empty_row();
        row[kTopicColumn] = topic;
        table.append_row(std::move(row));
    }
    // Takes the text from each line start up to the next comma, skipping the header's CRLF first;
    // this works only because no topic here holds a comma or a CRLF.
    const auto topic_fields = [](const std::string& file) {
        std::vector<std::string> out;
        std::size_t at = file.find("\r\n") + 2;  // after the header
        while (at < file.size()) {
            const std::size_t comma = file.find(',', at);
            out.push_back(file.substr(at, comma - at));
            at = file.find("\r\n", comma) + 2;
        }
        return out;
    };
    // The safe export prefixes =, +, @, tab and CR starts, but not number-like texts such as "-1"
    // or "+3.25"; "'a" and a lone "'" stay as they are because the reader keeps an apostrophe that
    // precedes nothing it escapes.
    EXPECT_EQ(topic_fields(topic_csv_text(table, {true})),
              (std::vector<std::string>{"'=HYPERLINK(1)", "'+1+A1", "-1", "'@A1", "'\tt", "\"'\rr\"",
                                        "a=b", "''=x", "'a", "'", "+3.25", "'-x", "''-5"}));
    // The exact export leaves formulas alone; only a field the reader would take an apostrophe
    // from gets one more.
    EXPECT_EQ(topic_fields(topic_csv_text(table)),
              (std::vector<std::string>{"=HYPERLINK(1)", "+1+A1", "-1", "@A1", "\"\tt\"", "\"\rr\"", "a=b",
                                        "''=x", "'a", "'", "+3.25", "-x", "''-5"}));
}

TEST(TopicCsv, SpreadsheetFileWithSemicolonsByteOrderMarkAndCrLfImports) {
    // The all-empty record and the blank line at the end add no rows and raise no error.
    const TopicCsvRead r = read(
        "\xEF\xBB\xBFTopic;QoS;DataType;Dimension;Position;Template;Mnemonic\r\n"
        "plant/valve;1;Int;2;10;$VALUE$;\"Valve; main\"\r\n"
        "plant/text;0;String;20;12;\"{\"\"v\"\":$VALUE$}\";\"two\r\nlines\"\r\n"
        ";;;;;;\r\n"
        "\r\n");
    ASSERT_TRUE(r.ok()) << error_texts(r).front();
    ASSERT_EQ(r.table.row_count(), 2u);
    EXPECT_EQ(r.table.row(0), row_of(r.table, {{"Topic", "plant/valve"}, {"QoS", "1"}, {"DataType", "Int"},
                                              {"Dimension", "2"}, {"Position", "10"}, {"Template", "$VALUE$"},
                                              {"Mnemonic", "Valve; main"}}));
    EXPECT_EQ(r.table.cell(1, subscribe_column::Template), "{\"v\":$VALUE$}");
    EXPECT_EQ(r.table.cell(1, subscribe_column::Mnemonic), "two\r\nlines");
    // row_lines holds the file line on which each row's record begins.
    EXPECT_EQ(r.row_lines, (std::vector<std::size_t>{2, 3}));
}

TEST(TopicCsv, TabSeparatedTextImportsWithSeparatorsInsideFieldsKept) {
    // With tabs as the separator, semicolons and commas inside fields are plain data.
    const TopicCsvRead r = read("Topic\tQoS\tMnemonic\na/b\t1\t\"x\ty\"\nc;d\t0\tp,q\n");
    ASSERT_TRUE(r.ok()) << error_texts(r).front();
    ASSERT_EQ(r.table.row_count(), 2u);
    EXPECT_EQ(r.table.row(0), row_of(r.table, {{"Topic", "a/b"}, {"QoS", "1"}, {"Mnemonic", "x\ty"}}));
    EXPECT_EQ(r.table.row(1), row_of(r.table, {{"Topic", "c;d"}, {"QoS", "0"}, {"Mnemonic", "p,q"}}));
}

TEST(TopicCsv, ColumnsAreFoundByNameInAnyOrderAndMissingOnesAreEmpty) {
    // Header names match regardless of case and in any order, and the Subscribe columns not in the
    // header stay empty.
    const TopicCsvRead r = read("position,Topic,Port\nb,a,c\n", TopicTableKind::Subscribe);
    ASSERT_TRUE(r.ok()) << error_texts(r).front();
    EXPECT_EQ(r.table.row(0), row_of(r.table, {{"Topic", "a"}, {"Position", "b"}, {"Port", "c"}}));
    // One column, no separator at all; and a lone CR as line end.
    const TopicCsvRead one = read("Topic\ra\rb", TopicTableKind::Publish);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one.table.row_count(), 2u);
    EXPECT_EQ(one.table.cell(1, kTopicColumn), "b");
}

// Builds UTF-16LE text from ASCII by following each byte with a NUL, after the given mark.
std::string utf16le(std::string_view ascii, std::string_view mark) {
    std::string out(mark);
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// Each case pairs a file with its full error list in reported order; the reader must report every
// error, not just the first.
TEST(TopicCsv, StructureErrorsAreAllReportedWithLineAndColumn) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases = {
        {"unknown and repeated columns", "Topic,Colour,QoS,qos\na,b,c,d\n",
         {"line 1, column Colour: Unknown column name", "line 1, column qos: The column appears more than once"}},
        {"blank topics inside the data, more fields than the header", "Topic,QoS\n  ,1\nb,1,x\n,\nc,2\n",
         {"line 2, column Topic: The topic is blank: a blank topic would end the table here",
          "line 3: The row has more fields than the header",
          "line 4, column Topic: The topic is blank: a blank topic would end the table here"}},
        {"text that is not UTF-8", "Topic,Mnemonic\na,caf\xe9\n\xff,b\n",
         {"line 2, column Mnemonic: The text is not UTF-8", "line 3, column Topic: The text is not UTF-8",
          "line 3, column Topic: The topic is blank: a blank topic would end the table here"}},
        {"quoted field never closed (line of its record)", "Topic,Mnemonic\na,\"open\nb,c\n",
         {"line 2, column Mnemonic: A quoted field is never closed"}},
        {"empty file", "\xEF\xBB\xBF", {"line 1: The file is empty: the header row is missing"}},
        {"a nameless column counts only when it holds data", "Topic,,QoS\na,,1\nb,x,1\n",
         {"line 3: Unknown column name"}},
        {"a column name that would drive a terminal", "Topic,Col\x1B[2J\r\na\r\n",
         {"line 1, column Col\\x1B[2J: Unknown column name"}},
        {"UTF-16 with its mark", utf16le("Topic,QoS\r\na,1\r\n", "\xFF\xFE"), {"line 1: The file is UTF-16; save it as UTF-8"}},
        {"UTF-16 big-endian", "\xFE\xFF" + utf16le("Topic\r\n", "").substr(1) + std::string(1, '\0'),
         {"line 1: The file is UTF-16; save it as UTF-8"}},
        {"UTF-16 without a mark", utf16le("Topic\na\n", ""), {"line 1: The file is UTF-16; save it as UTF-8"}},
        {"a second byte-order mark, and one before a later name",
         "\xEF\xBB\xBF\xEF\xBB\xBFTopic,\xEF\xBB\xBFqos\na,1\n",
         {"line 1, column Topic: The column name begins with an invisible byte-order mark (U+FEFF)",
          "line 1, column QoS: The column name begins with an invisible byte-order mark (U+FEFF)"}},
        {"NUL, other control characters and noncharacters", "Topic,Mnemonic,Template\na,x\0y,ok\nb,\x1b[2J,\xEF\xBF\xBE\n"s,
         {"line 2, column Mnemonic: The text holds the character U+0000, which the topic file cannot hold",
          "line 3, column Mnemonic: The text holds the character U+001B, which the topic file cannot hold",
          "line 3, column Template: The text holds the character U+FFFE, which the topic file cannot hold"}},
        {"a byte-order mark inside the data", "Topic,QoS\n\xEF\xBB\xBFplant/a,1\nb,1\xEF\xBB\xBF\n",
         {"line 2, column Topic: The text holds a byte-order mark (U+FEFF), which would stay invisibly in the field",
          "line 2, column Topic: The topic is blank: a blank topic would end the table here",
          "line 3, column QoS: The text holds a byte-order mark (U+FEFF), which would stay invisibly in the field"}},
        {"a field over 64 KB (the apostrophe of a safe export not counted)",
         "Topic,Template\na," + std::string(64 * 1024, '&') + "\nb," + std::string(64 * 1024 + 1, '&') + "\nc,'" +
             std::string(64 * 1024, '=') + "\n",
         {"line 3, column Template: The field is longer than 65536 bytes"}},
        {"more than 1024 fields", "Topic" + std::string(1024, ',') + "\na\nb" + std::string(1100, ',') + "x\n",
         {"line 1: The line has more than 1024 fields", "line 3: The row has more fields than the header"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopicCsvRead r = read(c.file);
        // ok() must be false whenever any error was reported.
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(error_texts(r), c.errors);
    }
}

TEST(TopicCsv, MoreThan1024RowsIsOneErrorAtTheFirstRowTooMany) {
    std::string file = "Topic\n";
    for (int r = 0; r < 1030; ++r) file += "t" + std::to_string(r) + "\n";
    const TopicCsvRead r = read(file);
    // Only one error is reported, however many rows follow past the limit.
    EXPECT_EQ(error_texts(r), std::vector<std::string>{"line 1026: More than 1024 rows: a table holds at most 1024"});
    // The first 1024 rows are still kept in the table.
    EXPECT_EQ(r.table.row_count(), 1024u);

    // Cutting the text at "t1024\n" leaves t0 to t1023, exactly the 1024-row limit.
    file.resize(file.find("t1024\n"));
    EXPECT_TRUE(read(file).ok()) << "exactly 1024 rows fit";
}

}  // namespace
}  // namespace tessera
