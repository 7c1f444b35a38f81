#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessera {

struct AppState;

// The seven values Tessera.xml keeps from one run to the next.
struct Settings {
    std::string Project_Name;
    std::string Last_IP = "192.168.2.205";
    std::string Current_Language = "English";
    bool Opt_Internet = false;
    bool Opt_Update = false;
    bool Opt_Jump_Field = false;
    bool Opt_Auto_Size = false;
};

// Reads the settings file. Never fails: a missing file, a file that is not well-formed XML
// and every missing or malformed value (a text that is not UTF-8 too) give that value's
// fallback. The settings element is
// the document's first node, whatever its name.
Settings read_settings_file(const std::filesystem::path& file);

// The same rules applied to the file's bytes.
Settings settings_from_text(std::string_view bytes);

// Serialises the settings as the file's text (no declaration, no indentation).
std::string settings_to_xml(const Settings& settings);

// Writes the file atomically; throws ProjectError when it cannot be written.
void write_settings_file(const std::filesystem::path& file, const Settings& settings);

// The settings file's path and the values of the state that it keeps.
std::filesystem::path settings_file_path(const AppState& state);
Settings settings_of(const AppState& state);
// Sets the seven values of the state that the file keeps.
void apply_settings(AppState& state, const Settings& settings);

// Writes Tessera.xml from the current state; throws ProjectError when it cannot be written.
void Save_Setting(const AppState& state);

}  // namespace tessera
