/*
 * Walks the topic file by elements only: element_from moves from a node along its siblings to the
 * first element, so declarations, comments, text and processing instructions are passed over.
 */
#include "mqtt_topics/topic_file_structure.h"

namespace tessera {

namespace {

pugi::xml_node element_from(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

}  // namespace

pugi::xml_node topic_file_root(const pugi::xml_document& doc) {
    return element_from(doc.first_child());
}

pugi::xml_node first_topic_row(pugi::xml_node table) { return element_from(table.first_child()); }

pugi::xml_node next_topic_row(pugi::xml_node row) { return element_from(row.next_sibling()); }

}  // namespace tessera
