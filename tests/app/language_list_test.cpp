// The options dialog's language list and its pages, the switch question, the enabling rule,
// and the delivery of the shipped language files into a program folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/language_list.h"
#include "app/shipped_files.h"
#include "app/startup.h"
#include "support/settings_text.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using testing::TempDir;
using testing::read_bytes;
using testing::write_bytes;

// Only regular files, or links to them, with the exact lowercase extension .lng count.
// Espanol.LNG, the bare .lng, the Folder.lng directory, the link to it and the dangling link are
// left out. The sort ignores case: ENGLISCH comes before English because c precedes h at the
// seventh letter.
TEST(CreateLangList, RegularLngFilesSortedIgnoringCase) {
    TempDir dir;
    for (const char* name : {"italiano.lng", "Deutsch.lng", "English.lng", "ENGLISCH.lng", "notes.txt",
                             "Espanol.LNG", ".lng", "Deutsch.bmp"}) {
        write_bytes(dir / name, "STR0000 = x\r\n");
    }
    fs::create_directory(dir / "Folder.lng");
#ifndef _WIN32
    fs::create_symlink(dir / "Folder.lng", dir / "Link.lng");
    fs::create_symlink(dir / "Deutsch.lng", dir / "Alias.lng");
    fs::create_symlink(dir / "missing", dir / "Dangling.lng");
    EXPECT_EQ(Create_Lang_List(dir.path()),
              (std::vector<std::string>{"Alias.lng", "Deutsch.lng", "ENGLISCH.lng", "English.lng", "italiano.lng"}));
#else
    // Windows gives symbolic links to administrators only: the folder is the case here.
    EXPECT_EQ(Create_Lang_List(dir.path()),
              (std::vector<std::string>{"Deutsch.lng", "ENGLISCH.lng", "English.lng", "italiano.lng"}));
#endif
}

TEST(CreateLangList, UnreadableFilesAndMissingFolderAreLeftOut) {
    TempDir dir;
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(Create_Lang_List(dir / "absent").empty());
    write_bytes(dir / "Secret.lng", "x");
    write_bytes(dir / "Open.lng", "x");
    fs::permissions(dir / "Secret.lng", fs::perms::none);
    // As root every file can be read; on Windows "none" only makes it read-only.
    const bool can_still_read = std::ifstream(dir / "Secret.lng", std::ios::binary).is_open();
    // The expected list depends on whether the file still opens, so the test holds when run as
    // root and on Windows too.
    const std::vector<std::string> expected =
        can_still_read ? std::vector<std::string>{"Open.lng", "Secret.lng"} : std::vector<std::string>{"Open.lng"};
    EXPECT_EQ(Create_Lang_List(dir.path()), expected);
}

// Each test using this starts with the built-in default messages and a fresh temporary language
// folder.
struct Fixture {
    TempDir dir;
    AppState state;
    Fixture() {
        state.messages.Default_Messages();
        state.Language_Folder = dir.path();
    }
};

std::vector<std::string> languages(int n) {
    std::vector<std::string> out;
    // Produces the names L0.lng to L(n-1).lng; the page slots show them without the .lng
    // extension.
    for (int i = 0; i < n; ++i) out.push_back("L" + std::to_string(i) + ".lng");
    return out;
}

TEST(UpdateLangPage, SevenLanguagesMakeTwoPages) {
    Fixture f;
    const auto list = languages(7);
    // Each page has six slots, so seven languages give two pages: the seventh sits in the first
    // slot of page 2, and page 1 hides the previous arrow.
    const LanguagePage one = Update_Lang_Page(f.state, list, 1);
    EXPECT_EQ(one.page_label, "Page 1 / 2");
    EXPECT_FALSE(one.prev_visible);
    EXPECT_TRUE(one.next_visible);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(one.slot[k].name, "L" + std::to_string(k));

    const LanguagePage two = Update_Lang_Page(f.state, list, 2);
    EXPECT_EQ(two.page_label, "Page 2 / 2");
    EXPECT_TRUE(two.prev_visible);
    EXPECT_FALSE(two.next_visible);
    EXPECT_EQ(two.slot[0].name, "L6");
    for (int k = 1; k < 6; ++k) EXPECT_TRUE(two.slot[k].name.empty());
}

TEST(UpdateLangPage, NoLanguagesShowPageOneOfZeroWithNext) {
    Fixture f;
    const LanguagePage p = Update_Lang_Page(f.state, {}, 1);
    // Zero languages give zero pages, yet the label still reads page 1 and next stays visible;
    // turning either way keeps page 1.
    EXPECT_EQ(p.page_label, "Page 1 / 0");
    EXPECT_FALSE(p.prev_visible);
    EXPECT_TRUE(p.next_visible);
    for (const auto& slot : p.slot) EXPECT_TRUE(slot.name.empty());
    EXPECT_EQ(turn_language_page(1, 0, true), 1);
    EXPECT_EQ(turn_language_page(1, 0, false), 1);
}

TEST(UpdateLangPage, PagingStopsAtBothEnds) {
    // turn_language_page clamps the page to the range 1 to the page count. The count is the number
    // of languages divided by six, rounded up, so 13 gives 3.
    EXPECT_EQ(turn_language_page(1, 3, true), 2);
    EXPECT_EQ(turn_language_page(3, 3, true), 3);
    EXPECT_EQ(turn_language_page(2, 3, false), 1);
    EXPECT_EQ(turn_language_page(1, 3, false), 1);
    EXPECT_EQ(language_page_count(6), 1);
    EXPECT_EQ(language_page_count(12), 2);
    EXPECT_EQ(language_page_count(13), 3);
}

TEST(FlagPicture, OwnFlagThenDefaultThenNone) {
    Fixture f;
    const auto list = std::vector<std::string>{"Deutsch.lng", "Klingon.lng"};
    LanguagePage p = Update_Lang_Page(f.state, list, 1);
    // With no bitmap in the language folder, no slot has a picture.
    EXPECT_TRUE(p.slot[0].picture.empty());
    EXPECT_TRUE(p.slot[1].picture.empty());
    write_bytes(f.dir / "DefaultFlag.bmp", "BM");
    write_bytes(f.dir / "Deutsch.bmp", "BM");
    p = Update_Lang_Page(f.state, list, 1);
    // A bitmap with the language's own stem comes first; Klingon, which has none, falls back to
    // DefaultFlag.bmp.
    EXPECT_EQ(p.slot[0].picture, f.dir / "Deutsch.bmp");
    EXPECT_EQ(p.slot[1].picture, f.dir / "DefaultFlag.bmp");
}

TEST(LanguageSwitchQuestion, JoinsTheThreeTexts) {
    Fixture f;
    EXPECT_EQ(language_switch_question(f.state, "English", "Deutsch"),
              "Do you want to change the Language from English to Deutsch?");
}

TEST(UpdateCheckBox, UpdateNeedsInternetAndCheckNeedsBoth) {
    struct Case {
        bool en_con, update, cb_update, btn_check;
    };
    // Covers all four combinations: the update check box is enabled exactly when the connection
    // is, and the check button only when both are set.
    for (const Case c : {Case{false, false, false, false}, Case{false, true, false, false},
                         Case{true, false, true, false}, Case{true, true, true, true}}) {
        const OptionsEnabling e = Update_CheckBox(c.en_con, c.update);
        EXPECT_EQ(e.cb_update, c.cb_update);
        EXPECT_EQ(e.btn_check_update, c.btn_check);
    }
}

TEST(InstallMissingFiles, CopiesOnlyWhatIsMissingAndNeverOverwrites) {
    TempDir shipped, language;
    write_bytes(shipped / "English.lng", "STR0000 = Begin\r\n");
    write_bytes(shipped / "Deutsch.lng", "STR0000 = Anfang\r\n");
    write_bytes(shipped / "Deutsch.bmp", "BM-shipped");
    fs::create_directory(shipped / "subfolder");
    write_bytes(language / "Deutsch.lng", "STR0000 = Los\r\n");  // the user's own change

    const std::vector<std::string> copied = install_missing_files(shipped.path(), language.path());
    // Two files are copied, English.lng and Deutsch.bmp; the subfolder is skipped and the user's
    // own Deutsch.lng is kept.
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_EQ(read_bytes(language / "Deutsch.lng"), "STR0000 = Los\r\n");
    EXPECT_EQ(read_bytes(language / "English.lng"), "STR0000 = Begin\r\n");
    EXPECT_EQ(read_bytes(language / "Deutsch.bmp"), "BM-shipped");
    EXPECT_FALSE(fs::exists(language / "subfolder"));
    // A second run finds nothing missing, and an empty or absent shipped folder copies nothing.
    EXPECT_TRUE(install_missing_files(shipped.path(), language.path()).empty());
    EXPECT_TRUE(install_missing_files({}, language.path()).empty());
    EXPECT_TRUE(install_missing_files(shipped / "absent", language.path()).empty());
}

TEST(InstallMissingFiles, StartUpFillsANewProgramFolderBeforeLoadingTheLanguage) {
    TempDir shipped, home;
    write_bytes(shipped / "Deutsch.lng", "STR0000 = Anfang\r\n");
    write_bytes(home / "Tessera.xml", testing::settings_xml("", "Deutsch", "0", "0"));
    AppState state;
    // Tessera.xml in the home folder names Deutsch. Form_Create first copies the shipped file into
    // the LANGUAGE subfolder, so the first message reads Anfang from it.
    Form_Create(state, home.path(), shipped.path());
    EXPECT_TRUE(fs::exists(home / "LANGUAGE" / "Deutsch.lng"));
    EXPECT_EQ(state.settings.Current_Language, "Deutsch");
    EXPECT_EQ(state.msg(0), "Anfang");
}

}  // namespace
}  // namespace tessera
