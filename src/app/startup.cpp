/*
 * Runs the start-up steps in the order their inputs need. The program folder is checked first and
 * can throw before any path is stored. The sub-folders and the copied language files exist before
 * Tessera.xml is read. The settings give Current_Language to Load_Language. Projects_Folder is set
 * before restore_last_project looks there.
 */
#include "app/startup.h"

#include <system_error>

#include "app/app_state.h"
#include "app/program_folder.h"
#include "app/project_store.h"
#include "app/settings_file.h"
#include "app/shipped_files.h"
#include "common/program_folder_layout.h"

namespace fs = std::filesystem;

namespace tessera {

void Form_Create(AppState& state, const fs::path& program_folder, const fs::path& shipped_languages) {
    state.messages = MessageTable{};

    // Throws ProjectError here, leaving Program_Folder and the other paths as they were.
    check_program_folder(program_folder);
    state.Program_Folder = program_folder;
    const ProgramFolders folders = program_folders(program_folder);
    state.Master_Folder = folders.master;
    state.Projects_Folder = folders.projects;
    state.Language_Folder = folders.language;
    for (const fs::path& folder : {state.Master_Folder, state.Projects_Folder, state.Language_Folder}) {
        std::error_code ignored;
        fs::create_directory(folder, ignored);
    }
    // Copies before Load_Language, so a freshly delivered language file is already there to load.
    install_missing_files(shipped_languages, state.Language_Folder);

    state.Read_Back = true;

    state.settings = read_settings_file(settings_file_path(state));
    // No project is active until restore_last_project has checked that its folder still exists.
    state.Project_Folder.clear();

    Load_Language(state.messages, state.Language_Folder, state.settings.Current_Language);

    restore_last_project(state);
    Set_Files(state);
    state.Row_Clipboard.clear();
}

// Either option off, including internet access itself, keeps the timer off.
bool update_timer_enabled(const AppState& state) { return state.settings.Opt_Internet && state.settings.Opt_Update; }

}  // namespace tessera
