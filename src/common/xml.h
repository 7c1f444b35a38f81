#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "messages/message_text.h"

namespace tessera::xml {

// Parse options of every reader: declarations, comments, processing instructions and doctype
// stay in the tree (the root is the document's first node, whatever it is), a text of blanks
// only survives, and external entities are never fetched (pugixml has none).
unsigned parse_options();

// Parses a file. Returns the error (with the file name, and the parser's words and the byte
// offset) when the file cannot be read or is not well-formed; nothing otherwise.
std::optional<MessageText> load_file(pugi::xml_document& doc, const std::filesystem::path& path);
std::optional<MessageText> load_text(pugi::xml_document& doc, std::string_view text,
                                     const std::string& source_name);

// The document's first top-level node of any kind: the settings root of every project file.
pugi::xml_node first_node(const pugi::xml_document& doc);

// First direct child element with exactly this name; an empty handle when there is none.
pugi::xml_node child_element(pugi::xml_node parent, const char* name);

// The element's text: its direct text and CDATA children joined. Missing nodes give "".
std::string text_of(pugi::xml_node node);

// Text of child_element(parent, name), or nothing when the element is missing.
std::optional<std::string> child_text(pugi::xml_node parent, const char* name);

// Throws ProjectError (file_message::kXmlUnwritable) naming the file, the element (or
// "element/@attribute") and the character when a text, attribute value or comment of the
// document holds a character XML 1.0 cannot hold (first_unwritable_xml_character): every
// writer calls it before writing, so no file of the program is refused by other XML readers.
void check_characters(const pugi::xml_document& doc, const std::string& file_name);
// The same for one text before it goes into a document (the document's own strings end at a
// NUL, which this sees): "where" names the element or attribute it is written to.
void check_text(std::string_view text, const std::string& file_name, const std::string& where);

// Serialises a document as UTF-8, without declaration and without indentation.
std::string to_string(const pugi::xml_document& doc);

// Serialises and writes the document atomically; throws ProjectError on failure.
void save_file(const pugi::xml_document& doc, const std::filesystem::path& path);

}  // namespace tessera::xml
