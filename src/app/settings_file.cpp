/*
 * Converts between the Settings values and the text of Tessera.xml. Reading loads an XML document,
 * takes its first node as the root and fetches each value by group and key with its own fallback,
 * so a missing or broken value never spoils the others. Writing builds a Conf_Settings element
 * with the groups lastproj, lastipadd, lastlang and lastinternet, checks its characters,
 * serialises it and replaces the file atomically. Save_Setting joins the state's program folder
 * path to that writer.
 */
#include "app/settings_file.h"

#include <system_error>

#include "app/app_state.h"
#include "common/atomic_file.h"
#include "common/program_folder_layout.h"
#include "common/text.h"
#include "common/xml.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

// A value's text; nothing when it is missing or is not UTF-8 (a file saved in a legacy code
// page), so that it takes its fallback: such a text names no folder or language file.
std::optional<std::string> group_value(pugi::xml_node root, const char* group, const char* key) {
    std::optional<std::string> text = xml::child_text(xml::child_element(root, group), key);
    // A value that is present but not valid UTF-8 counts as missing, so the caller's value_or
    // fallback applies: a language name saved in a legacy code page gives kDefaultLanguage.
    if (text && !is_valid_utf8(*text)) return std::nullopt;
    return text;
}

bool flag(pugi::xml_node root, const char* key) {
    // Only the exact text "1" turns a flag on; "0", "true", a missing key or a missing
    // lastinternet group all give false.
    return group_value(root, "lastinternet", key).value_or("") == "1";
}

void add_value(pugi::xml_node group, const char* key, const std::string& text) {
    // Each value passes xml::check_text, given the settings file name and the key, before it is
    // appended.
    xml::check_text(text, program_layout::kSettingsFile, key);
    group.append_child(key).text().set(text.c_str());
}

// Each value is read on its own, so a fault in one leaves the others unaffected.
Settings settings_from_document(const pugi::xml_document& doc) {
    Settings s;
    // The root is whatever node comes first, so its name is not compared with the Conf_Settings
    // that settings_to_xml writes.
    const pugi::xml_node root = xml::first_node(doc);
    s.Project_Name = group_value(root, "lastproj", "projectname").value_or("");
    s.Last_IP = group_value(root, "lastipadd", "ipaddress").value_or(kDefaultDeviceAddress);
    s.Current_Language = group_value(root, "lastlang", "language").value_or(kDefaultLanguage);
    s.Opt_Internet = flag(root, "enable_internet");
    s.Opt_Update = flag(root, "enable_update");
    s.Opt_Jump_Field = flag(root, "enable_jump_field_tables");
    s.Opt_Auto_Size = flag(root, "Double_Click_Auto_Size");
    return s;
}

}  // namespace

Settings read_settings_file(const fs::path& file) {
    std::error_code ec;
    // exists with an error code gives false on an error as well, so a file that cannot be checked
    // also gives the defaults.
    if (!fs::exists(file, ec)) return Settings{};
    pugi::xml_document doc;
    // A non-zero result from load_file means the load failed; the whole file then falls back, not
    // value by value.
    if (xml::load_file(doc, file)) return Settings{};  // unreadable or not well-formed
    return settings_from_document(doc);
}

Settings settings_from_text(std::string_view bytes) {
    pugi::xml_document doc;
    if (xml::load_text(doc, bytes, program_layout::kSettingsFile)) return Settings{};
    return settings_from_document(doc);
}

std::string settings_to_xml(const Settings& s) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    add_value(root.append_child("lastproj"), "projectname", s.Project_Name);
    add_value(root.append_child("lastipadd"), "ipaddress", s.Last_IP);
    add_value(root.append_child("lastlang"), "language", s.Current_Language);
    // All four flags share one lastinternet group, the same group that flag() reads them from.
    pugi::xml_node flags = root.append_child("lastinternet");
    add_value(flags, "enable_internet", s.Opt_Internet ? "1" : "0");
    add_value(flags, "enable_update", s.Opt_Update ? "1" : "0");
    add_value(flags, "enable_jump_field_tables", s.Opt_Jump_Field ? "1" : "0");
    add_value(flags, "Double_Click_Auto_Size", s.Opt_Auto_Size ? "1" : "0");
    // The whole document is checked once more before it is turned into text.
    xml::check_characters(doc, program_layout::kSettingsFile);
    return xml::to_string(doc);
}

void write_settings_file(const fs::path& file, const Settings& settings) {
    // Atomic replacement keeps the previous Tessera.xml intact when the write fails part-way.
    write_file_atomically(file, settings_to_xml(settings));
}

fs::path settings_file_path(const AppState& state) { return state.Program_Folder / program_layout::kSettingsFile; }

void Save_Setting(const AppState& state) {
    write_settings_file(settings_file_path(state), state.settings);
}

}  // namespace tessera
