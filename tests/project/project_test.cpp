/*
 * Checks how a project folder maps to its files and what happens when banks are built and settings
 * are checked, each in a fresh temporary folder. `project_files` is expected to name the settings
 * file, the topic file and the two bank images below `bin`. `build_and_save_project_banks` must
 * write exactly the bytes `build_project_banks` returns, create `bin` when it is missing, and stop
 * with a `ProjectError` naming `bin` when it is a file. `check_project_settings` must match
 * `Controllo_Dati` on the same settings, use new-project defaults when `ParGen.xml` is absent, and
 * throw on a malformed file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/project_error.h"
#include "common/project_files.h"
#include "pargen/pargen_file.h"
#include "project/project_banks.h"
#include "project/project_settings_check.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

TEST(ProjectFiles, NamesTheFilesTheDeviceDocumentationKnows) {
    const ProjectFiles f = project_files(fs::path("P") / "Line 1");
    const fs::path folder = fs::path("P") / "Line 1";
    EXPECT_EQ(f.folder, folder);
    EXPECT_EQ(f.pargen, folder / "ParGen.xml");
    EXPECT_EQ(f.topics, folder / "MQTT_Set_Topic.xml");
    EXPECT_EQ(f.bin, folder / "bin");
    EXPECT_EQ(f.bank1, folder / "bin" / "bank1.bin");
    EXPECT_EQ(f.bank2, folder / "bin" / "bank2.bin");
}

TEST(ProjectBanks, SavesWhatTheBuildGivesAndCreatesAMissingBinFolder) {
    TempDir dir;
    write_bytes(dir / "ParGen.xml", "<Par_Gen><MQTT_Server_URL>broker</MQTT_Server_URL></Par_Gen>");
    build_and_save_project_banks(dir.path());
    // Building a second time and comparing bytes only passes when the build gives the same images
    // for the same `ParGen.xml`.
    const BankImages built = build_project_banks(dir.path());
    const ProjectFiles files = project_files(dir.path());
    EXPECT_EQ(read_bytes(files.bank1), std::string(built.bank1.begin(), built.bank1.end()));
    EXPECT_EQ(read_bytes(files.bank2), std::string(built.bank2.begin(), built.bank2.end()));
}

TEST(ProjectBanks, ABinThatIsAFileStopsTheBuildNamingIt) {
    TempDir dir;
    write_bytes(dir / "bin", "not a folder");
    try {
        build_and_save_project_banks(dir.path());
        // Reached only when no exception left the call.
        FAIL() << "the build did not stop";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("bin"), std::string::npos) << e.what();
    }
    // The failed build must leave the blocking file exactly as it was.
    EXPECT_EQ(read_bytes(dir / "bin"), "not a folder");
}

TEST(ProjectSettingsCheck, RunsTheDialogsChecksOnTheSavedFile) {
    TempDir dir;
    TParGenSettings settings = TParGenSettings::new_project();
    // With no `ParGen.xml` the check must equal the dialog's check on new-project defaults.
    EXPECT_EQ(check_project_settings(dir.path()), Controllo_Dati(settings));  // no file yet

    // A value the check rejects, as `EXPECT_FALSE` below requires.
    settings.set_text("Ethernet_IP1", "300");
    save_pargen_file(dir / "ParGen.xml", settings);
    const CheckResult result = check_project_settings(dir.path());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result, Controllo_Dati(settings));

    // An unclosed root element makes the file unreadable, so the check throws instead of returning
    // a result.
    write_bytes(dir / "ParGen.xml", "<Par_Gen>");
    EXPECT_THROW(check_project_settings(dir.path()), ProjectError);
}

}  // namespace
}  // namespace tessera
