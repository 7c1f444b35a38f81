#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "messages/message_text.h"
#include "mqtt_topics/topic_table.h"

namespace tessera {

// The checks the topic editor runs when the user confirms with OK (its Controllo_dati), as
// plain functions of the tables, usable without widgets (the editor, cfg2093 check, imports).
//
// The publish rows are checked first, row 1, 2, ... up to the end of the table (the row
// before the first one whose trimmed Topic is empty, TopicTable::length()); then the
// subscribe rows. Rows after the end of a table are not checked (they are not saved either).
// Within a row, in this order:
//   0. every cell holds only characters the topic file can hold (first_unwritable_xml_character:
//      no control character but TAB, CR and LF, no U+FFFE / U+FFFF) (1350 / 1351, followed by
//      the column's attribute and the character, "Template, U+001B");
//   1. Data Type chosen: the trimmed DataType is not empty (752 / 757);
//   2. QoS: 0, 1 or 2 (1240 / 1241); an empty QoS is refused too, since the device image
//      cannot be built without one;
//   3. Dimension: for "INT" (trimmed, any case) 1, 2, 4 or 8 (753 / 758); for "FLOAT" 4 or 8
//      (754 / 759); for any other type at least 1 (755 / 760);
//   4. Position: from 0 to the data area's size - 1, i.e. 1439 (756 / 761, followed by "1439");
//   5. Template: Error_In_Topic_Template of the trimmed Template is false (778 / 780);
//   6. publish only: when OnTimer (trimmed) is ticked, Time(ms) from 1 to 999999999 (789).
// Numbers are read from the cell text as it stands: a text that is not a whole decimal number
// (also one with blanks around it) reads as -1, which every range refuses.

// A template is wrong when it holds an odd number of "$" (keywords are written $NAME$). An
// empty template is fine; nothing else about the keywords is checked.
bool Error_In_Topic_Template(std::string_view template_text);

// The outcome of the checks: the first failure (the table, the row number from 1, the column
// of the cell the failed check found wrong, the message index of the check and the text that
// follows it), or success.
struct TopicCheckResult {
    int message = -1;  // -1: every check passed
    TopicTableKind table = TopicTableKind::Publish;
    std::size_t row = 0;
    // Column index into the table (publish_column / subscribe_column): the cell with a
    // character that cannot be saved, DataType, QoS, Dimension,
    // Position, Template or Time (the timer check, which reads OnTimer to know whether Time
    // counts). Meaningless when ok().
    std::size_t column = 0;
    std::string suffix;  // "1439" for the position checks, empty otherwise

    bool ok() const { return message < 0; }
    // The text of the error box: message 751 "Error row ", the row number, the check's message
    // and the suffix, without separators ("Error row 3!! [MQTT Publish] Position must be
    // beetween 0 and 1439").
    MessageText text() const;

    bool operator==(const TopicCheckResult&) const = default;
};

// The checks of one row (index from 0 into the table), whether or not it lies within the
// table's end. Passing rows give an ok() result.
TopicCheckResult check_topic_row(const TopicTable& table, std::size_t index);
// Every failing check of the row, in the order above (its first is check_topic_row's): each
// cell with a character the file cannot hold, then each check that fails. The dimension is
// checked only once a data type is chosen, since its rule depends on the type.
std::vector<TopicCheckResult> check_topic_row_failures(const TopicTable& table, std::size_t index);

// The topic editor's Controllo_dati: the publish table's rows, then the subscribe table's,
// each up to its end; the first failure, or ok().
TopicCheckResult Check_Topic_Tables(const TopicTables& tables);

// MQTT_Set_Topic.xml checked as the topic editor checks it on OK, read as the editor reads it:
// what cfg2093 check reports.
struct TopicFileCheck {
    enum class Status { Passed, Failed, Unreadable };
    Status status = Status::Passed;
    // Failed: the error box's text; Unreadable: the problems met while reading, one a line.
    MessageText text;
};
TopicFileCheck check_topic_file(const std::filesystem::path& topic_file);
// The same for the topic file of a project folder.
TopicFileCheck check_project_topics(const std::filesystem::path& project_folder);

// Message-table indexes of the checks added to the editor's own.
namespace topic_check_message {
inline constexpr int kPublishQoS = 1240;    // "!! [MQTT Publish] QoS must be 0, 1 or 2"
inline constexpr int kSubscribeQoS = 1241;  // "!! [MQTT Subscribe] QoS must be 0, 1 or 2"
}  // namespace topic_check_message

}  // namespace tessera
