/*
 * Tests the settings file Tessera.xml: seven values (last project, last IP address, language and
 * four flags) written in a fixed XML layout and read back. settings_to_xml gives the exact text,
 * and write_settings_file replaces the file or throws ProjectError. read_settings_file takes each
 * value from its own path and falls back to the Settings default for anything missing or
 * unreadable. Save_Setting and settings_file_path connect the same code to AppState, placing the
 * file in the program folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/settings_file.h"
#include "common/project_error.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

namespace fs = std::filesystem;

// Compares the seven stored fields one by one, so a failure names the field that differs.
void expect_same(const Settings& actual, const Settings& expected) {
    EXPECT_EQ(actual.Project_Name, expected.Project_Name);
    EXPECT_EQ(actual.Last_IP, expected.Last_IP);
    EXPECT_EQ(actual.Current_Language, expected.Current_Language);
    EXPECT_EQ(actual.Opt_Internet, expected.Opt_Internet);
    EXPECT_EQ(actual.Opt_Update, expected.Opt_Update);
    EXPECT_EQ(actual.Opt_Jump_Field, expected.Opt_Jump_Field);
    EXPECT_EQ(actual.Opt_Auto_Size, expected.Opt_Auto_Size);
}

TEST(SettingsFile, WrittenFileHasTheFixedLayoutAndNothingElse) {
    Settings s;
    s.Project_Name = "Line 1";
    s.Opt_Internet = true;
    // The expected text also shows the defaults: an unset Settings writes its default IP address
    // and English. Flags are written as 1 or 0, and there is no XML declaration or whitespace.
    EXPECT_EQ(settings_to_xml(s),
              "<Conf_Settings><lastproj><projectname>Line 1</projectname></lastproj>"
              "<lastipadd><ipaddress>192.168.2.205</ipaddress></lastipadd>"
              "<lastlang><language>English</language></lastlang>"
              "<lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>0</enable_jump_field_tables>"
              "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(SettingsFile, EverySevenValuesSurviveARoundTrip) {
    // Each flag on its own, so a swapped pair of flags cannot pass; texts with markup
    // characters and non-ASCII letters must come back unchanged.
    for (int on = 0; on < 4; ++on) {
        Settings s;
        // Markup characters must be escaped on write and restored on read, and the language name
        // carries non-ASCII bytes as UTF-8.
        s.Project_Name = "Linea <1> & \"Straße\"";
        s.Last_IP = "10.1.2.3";
        s.Current_Language = "Fran\xC3\xA7" "ais";
        s.Opt_Internet = on == 0;
        s.Opt_Update = on == 1;
        s.Opt_Jump_Field = on == 2;
        s.Opt_Auto_Size = on == 3;
        TempDir dir;
        write_settings_file(dir / "Tessera.xml", s);
        expect_same(read_settings_file(dir / "Tessera.xml"), s);
        // And through the process-wide state, as start-up takes them and Save_Setting gives them back.
        AppState state;
        state.Program_Folder = dir.path();
        // settings_file_path(state) must resolve to Tessera.xml in Program_Folder, since that is
        // where the first write put the file.
        state.settings = read_settings_file(settings_file_path(state));
        // Removing the file first means the final read can only succeed on what Save_Setting
        // itself wrote.
        fs::remove(dir / "Tessera.xml");
        Save_Setting(state);
        expect_same(read_settings_file(dir / "Tessera.xml"), s);
    }
}

TEST(SettingsFile, SaveSettingWritesTheStateIntoTheProgramFolder) {
    TempDir dir;
    AppState state;
    state.Program_Folder = dir.path();
    state.settings.Project_Name = "P";
    state.settings.Last_IP = "1.2.3.4";
    state.settings.Current_Language = "Deutsch";
    state.settings.Opt_Update = true;
    state.settings.Opt_Auto_Size = true;
    Save_Setting(state);
    // The file is read back from the program folder itself, so Save_Setting is seen to write
    // Tessera.xml there.
    const Settings back = read_settings_file(dir / "Tessera.xml");
    expect_same(back, state.settings);
    EXPECT_EQ(back.Project_Name, "P");
    EXPECT_TRUE(back.Opt_Update);
    EXPECT_FALSE(back.Opt_Internet);
}

TEST(SettingsFile, SaveReplacesAnOldFileWhole) {
    TempDir dir;
    write_bytes(dir / "Tessera.xml", "<?xml version=\"1.0\"?><!-- old --><Other><x/></Other>");
    write_settings_file(dir / "Tessera.xml", Settings{});
    // The old declaration, comment and other root are gone: the file holds exactly the text
    // settings_to_xml gives, with nothing merged in.
    EXPECT_EQ(read_bytes(dir / "Tessera.xml"), settings_to_xml(Settings{}));
}

TEST(SettingsFile, AFileThatCannotBeWrittenThrowsAndKeepsTheOldOne) {
    TempDir dir;
    // A folder in the file's place cannot be replaced by a file, even by root.
    fs::create_directory(dir / "Tessera.xml");
    write_bytes(dir / "Tessera.xml" / "keep", "x");
    // The error must name the file. It is caught as ProjectError, so any other exception type
    // fails the test.
    try {
        write_settings_file(dir / "Tessera.xml", Settings{});
        FAIL() << "no error";
    } catch (const ProjectError& e) {
        EXPECT_NE(std::string(e.what()).find("Tessera.xml"), std::string::npos) << e.what();
    }
    EXPECT_EQ(read_bytes(dir / "Tessera.xml" / "keep"), "x");
    // Nothing else may be left in the folder, such as a partly written file.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "Tessera.xml") << "left behind: " << entry.path();
    }
}

struct FallbackCase {
    const char* name;
    const char* xml;  // nullptr: no file at all
    Settings expected;
};

// Builds a default Settings and applies one change, so each expected value below lists only what
// differs from the defaults.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

class SettingsFallbacks : public ::testing::TestWithParam<FallbackCase> {};

// Each case writes its text, if any, and reads it back; every field that is not changed in the
// expectation must come out at its default.
TEST_P(SettingsFallbacks, ReadsWhatIsThereAndFallsBackForTheRest) {
    const FallbackCase& c = GetParam();
    TempDir dir;
    if (c.xml != nullptr) write_bytes(dir / "Tessera.xml", c.xml);
    expect_same(read_settings_file(dir / "Tessera.xml"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFallbacks,
    ::testing::Values(
        FallbackCase{"MissingFile", nullptr, Settings{}},
        FallbackCase{"EmptyFile", "", Settings{}},
        FallbackCase{"NotWellFormed", "<Conf_Settings><lastproj><projectname>A</projectname>",
                     Settings{}},
        FallbackCase{"BinaryGarbage", "\x01\xFF\xFE<\x00>", Settings{}},
        FallbackCase{"RootNamedDifferently",
                     "<Whatever><lastproj><projectname>P</projectname></lastproj>"
                     "<lastipadd><ipaddress>1.1.1.1</ipaddress></lastipadd>"
                     "<lastinternet><enable_internet>1</enable_internet></lastinternet></Whatever>",
                     with([](Settings& s) {
                         // The root element's name is not checked: values are found by their paths
                         // below whatever root is there.
                         s.Project_Name = "P";
                         s.Last_IP = "1.1.1.1";
                         s.Opt_Internet = true;
                     })},
        FallbackCase{"WithoutLastInternetTheOtherThreeAreRead",
                     "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                     "<lastipadd><ipaddress>1.1.1.1</ipaddress></lastipadd>"
                     "<lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
                     with([](Settings& s) {
                         // The flags keep their defaults here; a missing group affects only its
                         // own values.
                         s.Project_Name = "P";
                         s.Last_IP = "1.1.1.1";
                         s.Current_Language = "Deutsch";
                     })},
        FallbackCase{"FlagsAreTrueOnlyForTheSingleCharacterOne",
                     "<Conf_Settings><lastinternet><enable_internet>01</enable_internet>"
                     "<enable_update> 1</enable_update>"
                     "<enable_jump_field_tables>true</enable_jump_field_tables>"
                     "<Double_Click_Auto_Size>1 </Double_Click_Auto_Size></lastinternet>"
                     "</Conf_Settings>",
                     Settings{}},
        FallbackCase{"EmptyFlagsAndEmptyElementsAreFalse",
                     "<Conf_Settings><lastinternet><enable_internet/><enable_update></enable_update>"
                     "</lastinternet></Conf_Settings>",
                     Settings{}},
        FallbackCase{"PresentButEmptyTextsStayEmpty",
                     "<Conf_Settings><lastproj><projectname/></lastproj>"
                     "<lastipadd><ipaddress></ipaddress></lastipadd>"
                     "<lastlang><language/></lastlang></Conf_Settings>",
                     with([](Settings& s) {
                         // Present but empty texts become empty rather than their defaults. In the
                         // cases before this one, empty flag elements read false, and any flag
                         // text other than exactly 1, such as 01, true or 1 with a blank, is false
                         // too.
                         s.Last_IP = "";
                         s.Current_Language = "";
                     })},
        FallbackCase{"ValueAtTheWrongLevelIsNotFound",
                     "<Conf_Settings><projectname>P</projectname><ipaddress>1.1.1.1</ipaddress>"
                     "<lastinternet><x><enable_internet>1</enable_internet></x></lastinternet>"
                     "</Conf_Settings>",
                     Settings{}},
        FallbackCase{"NamesAreCaseSensitiveAndTheFirstMatchCounts",
                     "<Conf_Settings><LastProj><projectname>X</projectname></LastProj>"
                     "<lastipadd><ipaddress>1.1.1.1</ipaddress><ipaddress>2.2.2.2</ipaddress>"
                     "</lastipadd><lastinternet><Enable_Internet>1</Enable_Internet>"
                     "<enable_update>1</enable_update><enable_update>0</enable_update>"
                     "</lastinternet></Conf_Settings>",
                     with([](Settings& s) {
                         s.Last_IP = "1.1.1.1";
                         s.Opt_Update = true;
                     })},
        // A hand-edited file saved in a legacy code page: such a text cannot name a folder
        // or a language file (on Windows the path conversion refuses it and the program
        // could not start), so it takes its fallback like any other unreadable value.
        FallbackCase{"TextsThatAreNotUtf8TakeTheirFallback",
                     "<Conf_Settings><lastproj><projectname>L\xEDnea 1</projectname></lastproj>"
                     "<lastipadd><ipaddress>10.0.0.\xB9</ipaddress></lastipadd>"
                     "<lastlang><language>Fran\xE7" "ais</language></lastlang>"
                     "<lastinternet><enable_update>1</enable_update></lastinternet></Conf_Settings>",
                     with([](Settings& s) { s.Opt_Update = true; })},
        FallbackCase{"IndentationIsIgnored",
                     "<Conf_Settings>\r\n  <lastproj>\r\n    <projectname>P</projectname>\r\n"
                     "  </lastproj>\r\n  <lastinternet>\r\n    <enable_update>1</enable_update>\r\n"
                     "  </lastinternet>\r\n</Conf_Settings>\r\n",
                     with([](Settings& s) {
                         // Blanks and CRLF line breaks between elements are skipped. In the case
                         // before, each text that is not valid UTF-8 takes its own default, while
                         // the valid flag beside them is still read.
                         s.Project_Name = "P";
                         s.Opt_Update = true;
                     })}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessera
