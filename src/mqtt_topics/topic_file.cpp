/*
 * Reads and writes the project's MQTT topic file through pugixml documents. A load finds the root
 * with topic_file_root, then reads the publish table and then the subscribe table with read_table.
 * Each problem is gathered as a message rather than stopping the load, so the caller always gets
 * tables. A save builds the whole document in memory with topic_file_text, writing only the rows
 * each table's length() counts, and hands the finished text to write_file_atomically. The text
 * entry points run the same steps without a file.
 */
#include "mqtt_topics/topic_file.h"

#include <system_error>

#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/project_files.h"
#include "common/text.h"
#include "common/xml.h"
#include "mqtt_topics/topic_file_structure.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr const char* kRootName = "MQTT_Set_Topic";
constexpr const char* kRowName = "row";
constexpr const char* kVersionComment = "SW_VERSION = 1.003";

// The problems of a load: "%1" is always the file.
constexpr int kMissingTableMessage = 58;  // %2: the table's element
constexpr int kRowsLeftOutMessage = 59;   // %2: the rows in the file, %3: the table's element
constexpr int kNoElementMessage = 60;
constexpr int kNotUtf8Message = 1203;     // %2: the table's element, %3: its rows ("2, 7")

// The rows (from 1) of a table that hold a field whose bytes are not UTF-8: the editor would
// show such characters as replacement marks and save what it shows.
std::string rows_not_utf8(const TopicTable& table) {
    // Row numbers are 1-based, and each row is listed once because the inner loop stops at its
    // first bad field: bad bytes in rows 2 and 7 give "2, 7".
    std::string rows;
    for (std::size_t r = 0; r < table.row_count(); ++r) {
        for (std::size_t c = 0; c < table.columns().size(); ++c) {
            if (is_valid_utf8(table.cell(r, c))) continue;
            if (!rows.empty()) rows += ", ";
            rows += std::to_string(r + 1);
            break;
        }
    }
    return rows;
}

void read_table(pugi::xml_node root, TopicTable& table, const std::string& source_name,
                std::vector<MessageText>& problems) {
    const char* element = topic_table_element(table.kind());
    const pugi::xml_node table_node = xml::child_element(root, element);
    if (!table_node) {
        problems.push_back(MessageText(kMissingTableMessage, {source_name, element}));
        return;
    }
    const auto columns = table.columns();
    // GridRows hands over at most kMaxTopicRows rows, so append_row never reaches its limit and
    // throws; the rows after that are only counted. A missing attribute reads as an empty value,
    // which gives an empty field.
    const std::size_t rows_in_file =
        read_topic_rows(table_node, TopicRowLimit::GridRows, [&](pugi::xml_node row, std::size_t) {
            TopicRow fields(columns.size());
            for (std::size_t c = 0; c < columns.size(); ++c) {
                fields[c] = row.attribute(columns[c].attribute).value();
            }
            table.append_row(std::move(fields));
            return true;
        });
    // Example: a table of 1500 rows in the file leaves rows 1 to 1024 in the table and reports
    // 1500.
    if (rows_in_file > table.row_count()) {
        problems.push_back(MessageText(kRowsLeftOutMessage, {source_name, std::to_string(rows_in_file), element}));
    }
    if (std::string rows = rows_not_utf8(table); !rows.empty()) {
        problems.push_back(MessageText(kNotUtf8Message, {source_name, element, std::move(rows)}));
    }
}

// This is only the file name from the default project layout, used to name the file in write-time
// checks.
std::string topic_file_name() { return path_to_utf8(project_files({}).topics.filename()); }

void write_table(pugi::xml_node root, const TopicTable& table) {
    const char* element = topic_table_element(table.kind());
    pugi::xml_node table_node = root.append_child(element);
    const auto columns = table.columns();
    const std::size_t length = table.length();
    for (std::size_t r = 0; r < length; ++r) {
        pugi::xml_node row = table_node.append_child(kRowName);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // Each field is checked together with a location that names it, such as
            // MQTT_Publish/row[3]/@QoS for the third row's QoS.
            xml::check_text(table.cell(r, c), topic_file_name(),
                            std::string(element) + "/row[" + std::to_string(r + 1) + "]/@" + columns[c].attribute);
            row.append_attribute(columns[c].attribute).set_value(table.cell(r, c).c_str());
        }
    }
}

}  // namespace

TopicFileLoad read_topic_document(const pugi::xml_document& doc, const std::string& source_name) {
    TopicFileLoad result;
    const pugi::xml_node root = topic_file_root(doc);
    if (!root) {
        result.problems.push_back(MessageText(kNoElementMessage, {source_name}));
        return result;
    }
    read_table(root, result.tables.publish, source_name, result.problems);
    read_table(root, result.tables.subscribe, source_name, result.problems);
    return result;
}

TopicFileLoad load_topic_text(std::string_view xml_text, const std::string& source_name) {
    pugi::xml_document doc;
    if (auto error = xml::load_text(doc, xml_text, source_name)) {
        TopicFileLoad result;
        result.problems.push_back(*error);
        return result;
    }
    return read_topic_document(doc, source_name);
}

TopicFileLoad load_topic_file(const fs::path& path) {
    std::error_code ec;
    // Only a path known not to exist gives empty tables with no problem. When existence cannot be
    // determined, loading goes on and load_file reports the failure.
    if (!fs::exists(path, ec) && !ec) return {};
    pugi::xml_document doc;
    if (auto error = xml::load_file(doc, path)) {
        TopicFileLoad result;
        result.problems.push_back(*error);
        return result;
    }
    return read_topic_document(doc, path_to_utf8(path));
}

std::string topic_file_text(const TopicTables& tables) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    // The comment is appended to the document, not the root, so it follows the root element;
    // topic_file_root skips it when the file is read back.
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
    write_table(root, tables.publish);
    write_table(root, tables.subscribe);
    xml::check_characters(doc, topic_file_name());
    return xml::to_string(doc);
}

void save_topic_file(const fs::path& path, const TopicTables& tables) {
    write_file_atomically(path, topic_file_text(tables));
}

}  // namespace tessera
