/*
 * Derives the file paths of a project folder by joining fixed names to it; the file system is not
 * touched, so the files need not exist.
 */
#include "common/project_files.h"

namespace tessera {

ProjectFiles project_files(const std::filesystem::path& project_folder) {
    ProjectFiles files;
    files.folder = project_folder;
    files.pargen = project_folder / "ParGen.xml";
    files.topics = project_folder / "MQTT_Set_Topic.xml";
    files.bin = project_folder / "bin";
    files.bank1 = files.bin / "bank1.bin";
    files.bank2 = files.bin / "bank2.bin";
    return files;
}

}  // namespace tessera
