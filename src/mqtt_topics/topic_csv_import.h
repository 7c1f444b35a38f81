#pragma once

#include <string_view>

#include "mqtt_topics/topic_csv.h"

namespace tessera {

class MessageTable;

// A CSV file read for one table (read_topic_csv) and every row the reader took without an
// error checked with the topic editor's checks (check_topic_row), so an import accepts exactly what OK in the editor
// would save. Check boxes first take their editor's values (topic_values.h): TRUE becomes
// "Y", and a value the editor could not produce is an error at its line and column. Each
// failing row gives its first failing check, as the editor's error box names it: the check's
// message (and the largest position for the position checks), at the row's line and the
// checked column. All errors come in line order; the import may change anything only when
// there is none.
TopicCsvRead import_topic_csv(std::string_view bytes, TopicTableKind kind, const MessageTable& messages);

}  // namespace tessera
