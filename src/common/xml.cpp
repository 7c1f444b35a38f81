/*
 * Wraps pugixml for every project file. Loading reads the file's bytes, parses them with one fixed
 * option set and turns a read or parse failure into a MessageText, leaving the document empty. The
 * lookups look only at direct children. check_characters walks the whole tree and check_text one
 * string, and both throw ProjectError at the first character XML 1.0 cannot hold. to_string and
 * save_file write raw UTF-8 with no declaration, and save_file replaces the file atomically.
 */
#include "common/xml.h"

#include <cstring>
#include <sstream>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/text.h"

namespace tessera::xml {

unsigned parse_options() {
    return pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
           pugi::parse_doctype | pugi::parse_ws_pcdata_single;
}

std::optional<MessageText> load_text(pugi::xml_document& doc, std::string_view text,
                                     const std::string& source_name) {
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), parse_options(), pugi::encoding_auto);
    // A pugixml result converts to true on success, and success carries no message.
    if (result) return std::nullopt;
    // The document's memory goes first: when the parser ran out of memory, the message still
    // needs some.
    doc.reset();
    return MessageText(file_message::kNotXml,
                       {source_name, result.description(), std::to_string(result.offset)});
}

std::optional<MessageText> load_file(pugi::xml_document& doc, const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = read_file_bytes(path);
    } catch (const ProjectError& e) {
        // Clearing the document here matches the parse-failure path, so a returned error always
        // comes with an empty document.
        doc.reset();
        return e.message();
    }
    return load_text(doc, bytes, path_to_utf8(path));
}

pugi::xml_node first_node(const pugi::xml_document& doc) { return doc.first_child(); }

pugi::xml_node child_element(pugi::xml_node parent, const char* name) {
    // Only element children count; text, comments and other node kinds are skipped, and names are
    // compared byte for byte, case included.
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0) return n;
    }
    return {};
}

std::string text_of(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        // Comments and processing instructions between text pieces are skipped, so "a<!--x-->b"
        // gives "ab".
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    }
    return text;
}

std::optional<std::string> child_text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node child = child_element(parent, name);
    if (!child) return std::nullopt;
    return text_of(child);
}

void check_text(std::string_view text, const std::string& file_name, const std::string& where) {
    if (const std::optional<UnwritableCharacter> bad = first_unwritable_xml_character(text)) {
        throw ProjectError(MessageText(file_message::kXmlUnwritable, {file_name, where, character_name(*bad)}));
    }
}

void check_characters(const pugi::xml_document& doc, const std::string& file_name) {
    const auto check = [&](const char* text, const std::string& where) { check_text(text, file_name, where); };
    // Depth first, without recursion: a document's depth is not ours to bound.
    pugi::xml_node node = doc.first_child();
    while (node) {
        // The parent names the location of a text: a comment at the top level, whose parent is the
        // document node, is reported as "/".
        const pugi::xml_node parent = node.parent();
        switch (node.type()) {
            case pugi::node_element:
                check(node.name(), node.name());
                for (const pugi::xml_attribute a : node.attributes()) {
                    check(a.value(), std::string(node.name()) + "/@" + a.name());
                }
                break;
            case pugi::node_pcdata:
            case pugi::node_cdata:
            case pugi::node_comment:
            case pugi::node_pi:
                check(node.value(), parent.type() == pugi::node_element ? parent.name() : "/");
                break;
            default:
                break;
        }
        // Iterative depth-first order: go to the first child if there is one, otherwise climb
        // until some ancestor has a next sibling. Climbing past a top-level node reaches the
        // document node, whose parent is an empty handle, and that ends the loop.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
}

std::string to_string(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void save_file(const pugi::xml_document& doc, const std::filesystem::path& path) {
    // The whole text is built in memory before the file is touched.
    write_file_atomically(path, to_string(doc));
}

}  // namespace tessera::xml
