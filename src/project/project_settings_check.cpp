/*
 * Runs the settings checks on the project's ParGen.xml, loaded from the path that project_files
 * gives for the folder.
 */
#include "project/project_settings_check.h"

#include "common/project_files.h"
#include "pargen/pargen_file.h"

namespace tessera {

CheckResult check_project_settings(const std::filesystem::path& project_folder) {
    return Controllo_Dati(load_pargen_file(project_files(project_folder).pargen));
}

}  // namespace tessera
