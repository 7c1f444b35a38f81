#include "common/xml.h"

#include <cstring>
#include <sstream>

#include "common/atomic_file.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"

namespace tessera::xml {

unsigned parse_options() {
    return pugi::parse_default | pugi::parse_declaration | pugi::parse_comments | pugi::parse_pi |
           pugi::parse_doctype | pugi::parse_ws_pcdata_single;
}

std::optional<MessageText> load_text(pugi::xml_document& doc, std::string_view text,
                                     const std::string& source_name) {
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), parse_options(), pugi::encoding_auto);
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
        doc.reset();
        return e.message();
    }
    return load_text(doc, bytes, path_to_utf8(path));
}

pugi::xml_node first_node(const pugi::xml_document& doc) { return doc.first_child(); }

pugi::xml_node child_element(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0) return n;
    }
    return {};
}

std::string text_of(pugi::xml_node node) {
    std::string text;
    for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
    }
    return text;
}

std::optional<std::string> child_text(pugi::xml_node parent, const char* name) {
    const pugi::xml_node child = child_element(parent, name);
    if (!child) return std::nullopt;
    return text_of(child);
}

std::string to_string(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void save_file(const pugi::xml_document& doc, const std::filesystem::path& path) {
    write_file_atomically(path, to_string(doc));
}

}  // namespace tessera::xml
