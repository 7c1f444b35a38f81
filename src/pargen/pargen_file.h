#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "pargen/pargen_fields.h"
#include "pargen/pargen_settings.h"

namespace tessera {

// The first child element of each key under a settings root, found in one pass over the
// root's children: reading a file takes time in proportion to its size, however many
// elements repeat. Every reader of ParGen.xml keys (the settings dialog's, the image
// builder's) looks keys up here.
class ParGenElements {
public:
    explicit ParGenElements(pugi::xml_node root);
    // The key's element, or an empty handle when the root has none.
    pugi::xml_node operator[](pargen::FieldId id) const { return nodes_[id.index]; }
    // The element's text (its text and CDATA children joined), or nothing when it is missing.
    std::optional<std::string> text(pargen::FieldId id) const;

private:
    std::array<pugi::xml_node, pargen::kFieldCount> nodes_{};
};

// The 118 fields from a settings root, the first top-level node of a parsed ParGen.xml
// (whatever its kind and name). Each key is the root's first child element of exactly that
// name; a missing key takes its missing-key value. A key whose text is not valid UTF-8 makes
// the file not well-formed: ProjectError naming source_name and the key, nothing is read.
TParGenSettings read_pargen_root(pugi::xml_node root, const std::string& source_name);

// Parses ParGen.xml from memory; source_name names the file in error texts. Throws
// ProjectError with the parser's text when the bytes are not well-formed XML.
TParGenSettings read_pargen_text(std::string_view bytes, const std::string& source_name);

// Reads ParGen.xml as the settings dialog does each time it is shown: no file gives the
// new-project values. Throws ProjectError (naming the file, with the parser's or the system's
// text) when the file exists but cannot be read or is not well-formed; nothing is read then.
TParGenSettings load_pargen_file(const std::filesystem::path& path);

// The bytes of ParGen.xml for these settings: the Par_Gen element with its 118 children in
// file order, then the comment "SW_VERSION = 1.003"; UTF-8, no declaration, no indentation.
std::string pargen_file_text(const TParGenSettings& settings);

// Writes ParGen.xml atomically; on failure throws ProjectError and the old file is untouched.
void save_pargen_file(const std::filesystem::path& path, const TParGenSettings& settings);

}  // namespace tessera
