#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/settings.h"

namespace tessera {

struct AppState;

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

// The settings file's path: Tessera.xml in the program folder.
std::filesystem::path settings_file_path(const AppState& state);

// Writes Tessera.xml from the state's settings; throws ProjectError when it cannot be written.
void Save_Setting(const AppState& state);

}  // namespace tessera
