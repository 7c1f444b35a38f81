#pragma once

#include <pugixml.hpp>

namespace tessera {

// How MQTT_Set_Topic.xml is walked, shared by the topic editor's loader and the image builder
// so that both see the same rows.
//
// Files written by this system have the root element first, then the version comment. A file
// written by hand or by another tool may start with an XML declaration, a comment or a
// processing instruction, and may have comments or text between its rows. Such files are
// accepted: the root is the first top-level element whatever its name, and the rows of a
// table are its child elements (whatever their names), while text, comments and processing
// instructions between them are skipped. A table element is found by name among the root's
// child elements.

// The document's first top-level element; an empty handle when the document has none.
pugi::xml_node topic_file_root(const pugi::xml_document& doc);

// The first row of a table element, and the row after a row; empty handles at the end.
pugi::xml_node first_topic_row(pugi::xml_node table);
pugi::xml_node next_topic_row(pugi::xml_node row);

}  // namespace tessera
