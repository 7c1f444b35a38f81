#pragma once

#include <filesystem>

namespace tessera {

struct AppState;

// The start-up sequence of the main window, everything but placing controls: creates the
// MASTER, PROJECTS and LANGUAGE folders under the program folder (a failure is ignored),
// reads Tessera.xml, loads the message table with the language file, restores the last
// project when its folder still exists (otherwise no project is active) and derives the
// project file paths. The caller then applies the texts to its windows. Language files and
// flags of `shipped_languages` that the LANGUAGE folder lacks are copied into it first; a
// file already there is kept as it is.
void Form_Create(AppState& state, const std::filesystem::path& program_folder,
                 const std::filesystem::path& shipped_languages = {});

// The new-version timer runs exactly when both internet options are on.
bool update_timer_enabled(const AppState& state);

}  // namespace tessera
