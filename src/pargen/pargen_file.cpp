#include "pargen/pargen_file.h"

#include <array>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/file_messages.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/project_files.h"
#include "common/text.h"
#include "common/xml.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr const char* kRootName = "Par_Gen";
constexpr const char* kVersionComment = "SW_VERSION = 1.003";

// The XML parser turns a raw carriage return into a line feed, so a CR LF typed into a
// multi-line text would come back as LF. A character reference survives parsing.
std::string escape_carriage_returns(std::string xml) {
    std::size_t at = xml.find('\r');
    if (at == std::string::npos) return xml;
    std::string out;
    out.reserve(xml.size() + 64);
    std::size_t from = 0;
    for (; at != std::string::npos; from = at + 1, at = xml.find('\r', from)) {
        out.append(xml, from, at - from);
        out += "&#13;";
    }
    out.append(xml, from, std::string::npos);
    return out;
}

// The field of each key name.
const std::unordered_map<std::string_view, std::size_t>& field_index_by_key() {
    static const std::unordered_map<std::string_view, std::size_t> index = [] {
        std::unordered_map<std::string_view, std::size_t> map;
        for (std::size_t i = 0; i < pargen::kFields.size(); ++i) map.emplace(pargen::kFields[i].key, i);
        return map;
    }();
    return index;
}

}  // namespace

ParGenElements::ParGenElements(pugi::xml_node root) {
    const auto& index = field_index_by_key();
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const auto it = index.find(std::string_view(n.name()));
        if (it != index.end() && !nodes_[it->second]) nodes_[it->second] = n;
    }
}

std::optional<std::string> ParGenElements::text(pargen::FieldId id) const {
    const pugi::xml_node element = nodes_[id.index];
    if (!element) return std::nullopt;
    return xml::text_of(element);
}

TParGenSettings read_pargen_root(pugi::xml_node root, const std::string& source_name) {
    TParGenSettings settings = TParGenSettings::missing_keys();
    const ParGenElements elements(root);
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        const pugi::xml_node element = elements[id];
        if (!element) continue;
        const std::string text = xml::text_of(element);
        if (!is_valid_utf8(text)) {
            // The parser takes bytes as UTF-8 without checking them; a file saved in another
            // encoding is not well-formed, and its characters cannot be known.
            throw ProjectError(MessageText(file_message::kXmlTextNotUtf8, {source_name, std::string(id.spec().key)}));
        }
        settings.set_text(id, text);
    }
    return settings;
}

TParGenSettings read_pargen_text(std::string_view bytes, const std::string& source_name) {
    pugi::xml_document doc;
    if (auto error = xml::load_text(doc, bytes, source_name)) throw ProjectError(std::move(*error));
    return read_pargen_root(xml::first_node(doc), source_name);
}

TParGenSettings load_pargen_file(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return TParGenSettings::new_project();
    return read_pargen_text(read_file_bytes(path), path_to_utf8(path));
}

std::string pargen_file_text(const TParGenSettings& settings) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        pugi::xml_node element = root.append_child(pargen::key_name(id));
        const std::string& value = settings.text(id);
        xml::check_text(value, path_to_utf8(project_files({}).pargen.filename()), pargen::key_name(id));
        if (!value.empty()) element.append_child(pugi::node_pcdata).set_value(value.c_str());
    }
    xml::check_characters(doc, path_to_utf8(project_files({}).pargen.filename()));
    return escape_carriage_returns(xml::to_string(doc));
}

void save_pargen_file(const fs::path& path, const TParGenSettings& settings) {
    // The file holds passwords and the TLS client key: a new one is for its owner's eyes only.
    write_file_atomically(path, pargen_file_text(settings), NewFileAccess::OwnerOnly);
}

}  // namespace tessera
