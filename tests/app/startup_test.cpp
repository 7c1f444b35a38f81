/*
 * Exercises Form_Create, the start-up routine that takes an AppState and a program folder. It
 * makes the MASTER, PROJECTS and LANGUAGE folders below that folder, reads Tessera.xml and loads
 * the message table from the chosen language file. Each test builds a TempDir and may seed it with
 * folders and a settings file through write_bytes and settings_xml. It then checks the folders,
 * settings and message texts left in the state. Save_Setting and read_settings_file show which
 * corrected values reach the file, and the POSIX-only test checks that an unusable program folder
 * throws ProjectError at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "common/project_error.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::settings_xml;
using testing::TempDir;
using testing::write_bytes;

namespace fs = std::filesystem;

TEST(FormCreate, FirstStartInAnEmptyFolder) {
    TempDir dir;
    AppState state;
    Form_Create(state, dir.path());
    for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
        EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
    }
    EXPECT_FALSE(fs::exists(dir / "Tessera.xml"));  // reading never writes
    EXPECT_EQ(state.Master_Folder, dir / "MASTER");
    EXPECT_EQ(state.Projects_Folder, dir / "PROJECTS");
    EXPECT_EQ(state.Language_Folder, dir / "LANGUAGE");
    // With no settings file the defaults apply: no project, English, the default last IP and the
    // update timer off.
    EXPECT_FALSE(state.project_active());
    EXPECT_EQ(state.settings.Project_Name, "");
    EXPECT_EQ(state.settings.Current_Language, "English");
    EXPECT_EQ(state.settings.Last_IP, "192.168.2.205");
    EXPECT_FALSE(update_timer_enabled(state));
    EXPECT_TRUE(state.Read_Back);
    // The table holds 5300 entries even without any language file, so msg(9) still returns its
    // built-in English text.
    EXPECT_EQ(state.messages.size(), 5300u);
    EXPECT_EQ(state.msg(9), "None Configuration Opened ");
    // With an empty project folder, joining ParGen.xml below it leaves just the bare relative file
    // name.
    EXPECT_EQ(state.ParGen_File, fs::path("ParGen.xml"));  // below an empty project folder
}

TEST(FormCreate, RestoresTheLastProjectAndReadsTheLanguageFile) {
    TempDir dir;
    fs::create_directories(dir / "PROJECTS" / "Line 1");
    write_bytes(dir / "LANGUAGE" / "Italiano.lng", "STR0015 = Nuova Configurazione\r\n");
    // The third and fourth arguments turn on the internet and update flags, which together enable
    // the update timer checked below; the file also carries the Last_IP of 10.0.0.9.
    write_bytes(dir / "Tessera.xml", settings_xml("Line 1", "Italiano", "1", "1"));
    AppState state;
    Form_Create(state, dir.path());
    EXPECT_EQ(state.settings.Project_Name, "Line 1");
    EXPECT_EQ(state.Project_Folder, dir / "PROJECTS" / "Line 1");
    EXPECT_EQ(state.ParGen_File, dir / "PROJECTS" / "Line 1" / "ParGen.xml");
    EXPECT_EQ(state.settings.Last_IP, "10.0.0.9");
    EXPECT_EQ(state.settings.Current_Language, "Italiano");
    // msg(15) comes from the STR0015 line of Italiano.lng, with the spaces around the equals sign
    // and the trailing CRLF dropped.
    EXPECT_EQ(state.msg(15), "Nuova Configurazione");
    EXPECT_TRUE(update_timer_enabled(state));
}

TEST(FormCreate, ADeletedProjectLeavesNoneActiveAndIsForgottenAtTheNextSave) {
    TempDir dir;
    // No PROJECTS/Gone folder exists, so the named project cannot be restored.
    write_bytes(dir / "Tessera.xml", settings_xml("Gone", "English", "1", "0"));
    AppState state;
    Form_Create(state, dir.path());
    EXPECT_FALSE(state.project_active());
    EXPECT_EQ(state.settings.Project_Name, "");
    EXPECT_FALSE(update_timer_enabled(state));  // internet on, update off
    // The cleared Project_Name is what gets saved, so the missing project is not named again in
    // the file.
    Save_Setting(state);
    EXPECT_EQ(read_settings_file(dir / "Tessera.xml").Project_Name, "");
}

TEST(FormCreate, AMissingLanguageFileFallsBackToEnglishAndIsSavedAsSuch) {
    TempDir dir;
    // No Klingon.lng exists in LANGUAGE.
    write_bytes(dir / "Tessera.xml", settings_xml("", "Klingon", "0", "0"));
    AppState state;
    Form_Create(state, dir.path());
    EXPECT_EQ(state.settings.Current_Language, "English");
    // This is the English text that Italiano.lng replaces in the test above.
    EXPECT_EQ(state.msg(15), "New Configuration");
    Save_Setting(state);
    EXPECT_EQ(read_settings_file(dir / "Tessera.xml").Current_Language, "English");
}

TEST(FormCreate, RunningItAgainStartsFromAFreshState) {
    TempDir first;
    TempDir second;
    fs::create_directories(first / "PROJECTS" / "P");
    write_bytes(first / "Tessera.xml", settings_xml("P", "English", "1", "1"));
    AppState state;
    Form_Create(state, first.path());
    ASSERT_TRUE(state.project_active());
    // The clipboard is filled by hand to show that the second start clears state that the settings
    // file never sets.
    state.Row_Clipboard = {"a", "b"};
    Form_Create(state, second.path());
    EXPECT_FALSE(state.project_active());
    EXPECT_FALSE(update_timer_enabled(state));
    EXPECT_TRUE(state.Row_Clipboard.empty());
    EXPECT_EQ(state.Projects_Folder, second / "PROJECTS");
}

TEST(FormCreate, AProgramFolderThatCannotHoldFoldersIsNotAnError) {
    TempDir dir;
    // A plain file named PROJECTS keeps that folder from being made, yet start-up still makes
    // MASTER and loads the messages.
    write_bytes(dir / "PROJECTS", "a file where a folder belongs");
    AppState state;
    Form_Create(state, dir.path());
    EXPECT_FALSE(state.project_active());
    EXPECT_TRUE(fs::is_directory(dir / "MASTER"));
    EXPECT_EQ(state.messages.size(), 5300u);
}

#ifndef _WIN32  // file modes and the POSIX reasons
// A program folder the program cannot write to is said at start-up with the reason, not
// later as "Name project is not valid".
TEST(FormCreate, AnUnusableProgramFolderIsRefusedAtOnceWithTheReason) {
    TempDir dir;
    write_bytes(dir / "home", "a file");
    // Runs Form_Create on a fresh state and returns the ProjectError text, or an empty string when
    // nothing is thrown; 1300 is the message index expected for this refusal.
    const auto refusal = [](const fs::path& folder) -> std::string {
        AppState state;
        try {
            Form_Create(state, folder);
        } catch (const ProjectError& e) {
            EXPECT_EQ(e.message().parts.front().index, 1300);
            return e.what();
        }
        return "";
    };
    // The reason after the colon is the operating-system error text; a path below a plain file
    // gets the same reason.
    EXPECT_EQ(refusal(dir / "home"), "The program folder \"" + (dir / "home").string() + "\" cannot be used: Not a directory");
    EXPECT_NE(refusal(dir / "home" / "below").find("cannot be used: Not a directory"), std::string::npos);

    // A missing folder is made, for its owner only.
    EXPECT_EQ(refusal(dir / "new" / "home"), "");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "new" / "home").c_str(), &info), 0);
    // Only the permission bits are compared: 0700 gives the owner read, write and search, and
    // gives everyone else nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(fs::is_directory(dir / "new" / "home" / "PROJECTS"));

    if (::geteuid() != 0) {  // the superuser may write anywhere
        fs::create_directory(dir / "read-only");
        ::chmod((dir / "read-only").c_str(), 0500);
        EXPECT_NE(refusal(dir / "read-only").find("cannot be used: Permission denied"), std::string::npos);
        ::chmod((dir / "read-only").c_str(), 0700);
    }
}
#endif

}  // namespace
}  // namespace tessera
