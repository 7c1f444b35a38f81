#pragma once

#include <cstddef>
#include <limits>

#include <pugixml.hpp>

#include "mqtt_topics/topic_table.h"

namespace tessera {

// How MQTT_Set_Topic.xml is walked: the one row reader of the topic editor's loader, of the
// image builder and of the command-line check, so that all of them see the same rows.
//
// Files written by this system have the root element first, then the version comment. A file
// written by hand or by another tool may start with an XML declaration, a comment or a
// processing instruction, and may have comments or text between its rows. Such files are
// accepted: the root is the first top-level element whatever its name, and the rows of a
// table are its child elements (whatever their names), while text, comments and processing
// instructions between them are skipped. A table element is found by name among the root's
// child elements.

// Which rows of a table a reader takes; the one place where the editor and the image builder
// read the file differently.
//
// - GridRows: the topic editor. Its grids hold kMaxTopicRows rows, so it takes the first 1024
//   rows and only counts the others (the loader says that they are left out).
// - AllRows: the image builder. Every row of the file goes into the device image; a table too
//   large for the image is refused by the image's own size limit, never cut short unseen.
//
// Neither option ends a table at a blank topic while reading: the editor shows such rows (and
// asks before a save drops them), and the builder builds every row it is given. Where a table
// ends for the checks and the writer is TopicTable::length().
enum class TopicRowLimit { GridRows, AllRows };

// The most rows a reader takes under the limit.
constexpr std::size_t most_rows_taken(TopicRowLimit limit) {
    return limit == TopicRowLimit::GridRows ? kMaxTopicRows
                                            : std::numeric_limits<std::size_t>::max();
}

// The document's first top-level element; an empty handle when the document has none.
pugi::xml_node topic_file_root(const pugi::xml_document& doc);

// The first row of a table element, and the row after a row; empty handles at the end.
pugi::xml_node first_topic_row(pugi::xml_node table);
pugi::xml_node next_topic_row(pugi::xml_node row);

// The rows of a table element, in row order: take_row(row_node, row_number) for every row the
// limit takes, row numbers counting from 1. take_row returns false to stop taking rows (the
// rest are still counted). Returns the number of rows of the table in the file.
template <typename TakeRow>
std::size_t read_topic_rows(pugi::xml_node table, TopicRowLimit limit, TakeRow&& take_row) {
    const std::size_t most = most_rows_taken(limit);
    std::size_t rows_in_file = 0;
    bool taking = true;
    for (pugi::xml_node row = first_topic_row(table); row; row = next_topic_row(row)) {
        ++rows_in_file;
        if (taking && rows_in_file <= most) {
            taking = take_row(row, rows_in_file);
        }
    }
    return rows_in_file;
}

}  // namespace tessera
