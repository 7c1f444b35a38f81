/*
 * Exercises the project store: creating, listing, finding, opening and restoring projects, each of
 * which is a folder under PROJECTS in the program folder. create_new_project and open_project
 * write the active project into AppState: the name in settings, Project_Folder, ParGen_File and
 * Topic_File. restore_last_project rebuilds that state from the remembered name at start-up.
 * Naming rules are checked through create_new_project's return codes and through
 * project_name_problem, which gives a message number and its arguments. Filesystem effects are
 * compared against tree(), so a refused call can be seen to create nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/project_store.h"
#include "common/paths.h"
#include "support/temp_dir.h"

namespace tessera {
namespace {

using testing::TempDir;
using testing::write_bytes;

namespace fs = std::filesystem;

// A program folder with an empty PROJECTS folder and a state pointing at it.
struct StoreFixture : ::testing::Test {
    TempDir dir;
    AppState state;

    // Only PROJECTS exists to begin with, so tree() of a fresh fixture is just {"PROJECTS"}.
    StoreFixture() {
        state.Program_Folder = dir.path();
        state.Projects_Folder = dir / "PROJECTS";
        fs::create_directory(state.Projects_Folder);
    }

    // Every path below the program folder, relative to it.
    std::set<std::string> tree() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            std::string name = path_to_utf8(fs::relative(e.path(), dir.path()));
            std::replace(name.begin(), name.end(), '\\', '/');  // Windows separates with '\'
            out.insert(name);
        }
        return out;
    }
};

TEST_F(StoreFixture, NewProjectCreatesItsFolderWithBinAndBecomesActive) {
    // Return code 0 means created. The new folder holds only an empty bin folder, with no
    // ParGen.xml or topic file yet, while the state already points at both files.
    ASSERT_EQ(create_new_project(state, "Line 1"), 0);
    EXPECT_TRUE(fs::is_directory(dir / "PROJECTS" / "Line 1" / "bin"));
    EXPECT_EQ(tree(), (std::set<std::string>{"PROJECTS", "PROJECTS/Line 1", "PROJECTS/Line 1/bin"}));
    EXPECT_TRUE(state.project_active());
    EXPECT_EQ(state.settings.Project_Name, "Line 1");
    EXPECT_EQ(state.Project_Folder, dir / "PROJECTS" / "Line 1");
    EXPECT_EQ(state.ParGen_File, dir / "PROJECTS" / "Line 1" / "ParGen.xml");
    EXPECT_EQ(state.Topic_File, dir / "PROJECTS" / "Line 1" / "MQTT_Set_Topic.xml");
}

TEST_F(StoreFixture, NameIsTakenExactlyAsTypedWithInnerBlanksAndNonAsciiLetters) {
    // Each name is copied into a std::string so that name == "x.." compares text, not pointers.
    // Every accepted name becomes both the folder name and the Project_Name byte for byte.
    for (const std::string name : {"in  between", "Linea \xC3\xA8 2", "a.b", ".hidden", "x..", "-",
                                  // Only like a Windows device name: allowed there too.
                                  "CONSOLE", "COM10", "lpt", "nul_1", "aux-2.x", "xCON"}) {
        SCOPED_TRACE(name);
        const int result = create_new_project(state, name);
        if (name == "x..") {
            EXPECT_EQ(result, 105);  // ".." anywhere is refused, the conservative rule
            continue;
        }
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(fs::is_directory(state.Projects_Folder / utf8_to_path(name) / "bin"));
        EXPECT_EQ(state.settings.Project_Name, name);
    }
}

// An empty name gets its own code, 107, instead of 105, and touches neither the state nor the
// disk.
TEST_F(StoreFixture, EmptyNameIsRefusedWith107) {
    EXPECT_EQ(create_new_project(state, ""), 107);
    EXPECT_FALSE(state.project_active());
    EXPECT_EQ(tree(), std::set<std::string>{"PROJECTS"});
}

TEST_F(StoreFixture, AnExistingFolderIsRefusedWith106AFileInTheWayWith105) {
    fs::create_directory(state.Projects_Folder / "Line 1");
    write_bytes(state.Projects_Folder / "Line 1" / "ParGen.xml", "<x/>");
    write_bytes(state.Projects_Folder / "a file", "data");
    // 106 is given only when a folder of that name already exists, and its contents stay as they
    // were.
    EXPECT_EQ(create_new_project(state, "Line 1"), 106);
    // No folder of that name exists, so 106 ("directory already exists") would be untrue:
    // the folder cannot be created.
    EXPECT_EQ(create_new_project(state, "a file"), 105);
    EXPECT_FALSE(state.project_active());
    EXPECT_EQ(tree(), (std::set<std::string>{"PROJECTS", "PROJECTS/Line 1",
                                             "PROJECTS/Line 1/ParGen.xml", "PROJECTS/a file"}));
}

TEST_F(StoreFixture, NamesThatAreNotOneFolderNameAreRefusedWith105AndCreateNothing) {
    // An active project must survive a refused name unchanged.
    ASSERT_EQ(create_new_project(state, "Keep"), 0);
    // The tree is taken after Keep exists, so the final comparison proves that no refused name
    // made anything.
    const std::set<std::string> before = tree();
    // The NUL case is built with an explicit length; read as a C string it would stop at the NUL
    // and be just "a".
    const std::string names[] = {
        "/",        "a/b",       "../outside", "..",         ".",          "a\\b",
        "..\\x",    "x/../../y", std::string("a\0b", 3),     "tab\there",  "line\nbreak",
        "\x1f",     "a:b",       "a*b",        "a?b",         "a|b",        "a<b>",
        "\"q\"",    "/tmp/abs",
        // Windows would keep these as another name: the open list would show a blank row or
        // two rows that look alike.
        " ",        " lead",     "trail ",     " both ",     "dot.",       "a. ",
        "Line 1.",
        // Device names on Windows, in any case and with any extension.
        "CON",      "nul",       "Aux",        "PRN",        "COM1",       "com9",
        "LPT1",     "lpt0",      "NUL.txt",    "con .xml",   "CONIN$",     "conout$",
        "COM\xc2\xb9",
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        // Each name is tested whole, so a slash, backslash, NUL or control character anywhere in
        // it must lead to refusal before anything reaches the disk.
        EXPECT_EQ(create_new_project(state, name), 105);
        EXPECT_FALSE(project_name_problem(name).empty()) << "every refused name says why";
        EXPECT_EQ(state.settings.Project_Name, "Keep");
        EXPECT_EQ(state.Project_Folder, state.Projects_Folder / "Keep");
        EXPECT_EQ(state.ParGen_File, state.Projects_Folder / "Keep" / "ParGen.xml");
    }
    EXPECT_EQ(tree(), before);
    // "../outside" would land beside the temporary program folder, so its absence there shows the
    // name was not followed upward.
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "outside"));
}

TEST(ProjectNameProblem, NamesTheRuleAndTheCharacterThatFailed) {
    struct Case {
        std::string name;
        MessageRef problem;
    };
    // Each problem is a message number with its arguments. 1420 names the forbidden character,
    // 1421 gives a control character as U+ and four hex digits, and 1422 gives the whole device
    // name. 1423 has no argument for a trailing blank or dot, and 1424 has none for a .. part.
    const Case cases[] = {
        {"Line 1", {}},
        {"", {}},  // the empty name has its own message
        {"a:b", {1420, {":"}}},
        {"a/b", {1420, {"/"}}},
        {"tab\there", {1421, {"U+0009"}}},
        {"NUL.txt", {1422, {"NUL.txt"}}},
        {"trail ", {1423, {}}},
        {"Line 1.", {1423, {}}},
        {"../outside", {1424, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(project_name_problem(c.name), c.problem) << c.name;
        // A name has no problem exactly when it is empty or valid, so project_name_problem and
        // is_valid_project_name must agree on every other name.
        EXPECT_EQ(project_name_problem(c.name).empty(), c.name.empty() || is_valid_project_name(c.name)) << c.name;
    }
}

TEST_F(StoreFixture, AFolderThatCannotBeCreatedIsRefusedWith105) {
    fs::remove(state.Projects_Folder);
    // PROJECTS becomes a file, so any folder below it fails to be created, and that failure also
    // maps to 105.
    write_bytes(state.Projects_Folder, "PROJECTS is a file");  // nothing can be made below it
    EXPECT_EQ(create_new_project(state, "Line 1"), 105);
    EXPECT_FALSE(state.project_active());
}

TEST_F(StoreFixture, ListHoldsOnlyFoldersInNaturalOrderIgnoringCase) {
    // Files and nested folders are left out. The order compares digit runs as numbers (9 before
    // 10, press2 before Press10) and letters without regard to case, and _x is expected after the
    // digits but before the letters.
    for (const char* name : {"beta", "Alpha", "gamma", "alpha2", "Beta0", "_x", "10", "9", "Press10", "press2",
                             "Press3"}) {
        fs::create_directory(state.Projects_Folder / name);
    }
    write_bytes(state.Projects_Folder / "a file.xml", "");
    write_bytes(state.Projects_Folder / "beta" / "nested" / "x", "");
    EXPECT_EQ(Load_Existing_Configuration(state.Projects_Folder),
              (std::vector<std::string>{"9", "10", "_x", "Alpha", "alpha2", "beta", "Beta0", "gamma", "press2",
                                        "Press3", "Press10"}));
}

TEST(NaturalNameOrder, NumbersByValueLettersIgnoringCaseAndATieBrokenByBytes) {
    struct Case {
        const char* first;
        const char* second;
    };
    // Each pair is checked both ways, so the order must be strict, and names that differ only in
    // case still get one fixed order.
    for (const Case& c : {
             Case{"Press2", "Press10"},
             Case{"press2", "PRESS10"},
             Case{"Line 9 b", "Line 10 a"},
             Case{"Press", "Press1"},          // a prefix first
             Case{"a2b3", "a2b12"},            // every run of digits by value
             Case{"x007", "x8"},               // leading zeros do not count
             Case{"99999999999999999999", "100000000000000000000"},  // longer than any integer
             Case{"Press 1", "Press1"},        // a blank sorts before a digit
             Case{"ABC", "abc"},               // the same but for case: by bytes, one fixed order
             Case{"a01", "a1"},
         }) {
        EXPECT_TRUE(natural_name_less(c.first, c.second)) << c.first << " < " << c.second;
        EXPECT_FALSE(natural_name_less(c.second, c.first)) << c.second << " < " << c.first;
    }
    EXPECT_FALSE(natural_name_less("Press2", "Press2"));
}

TEST_F(StoreFixture, ListOfAMissingFolderIsEmpty) {
    // The PROJECTS folder exists but is empty, while nowhere does not exist; both give an empty
    // list and no error.
    EXPECT_TRUE(Load_Existing_Configuration(state.Projects_Folder).empty());
    EXPECT_TRUE(Load_Existing_Configuration(dir / "nowhere").empty());
}

TEST(ProjectSearch, FindsTheFirstNameEqualIgnoringCase) {
    const std::vector<std::string> names{"alpha", "Line 1", "LINE 1", "z"};
    EXPECT_EQ(Search_Open_Conf(names, "line 1"), 1);
    EXPECT_EQ(Search_Open_Conf(names, "LINE 1"), 1);
    EXPECT_EQ(Search_Open_Conf(names, "Z"), 3);
    EXPECT_EQ(Search_Open_Conf(names, "line"), -1);
    EXPECT_EQ(Search_Open_Conf(names, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "x"), -1);
}

TEST_F(StoreFixture, OpenProjectActivatesANameOrNothing) {
    fs::create_directory(state.Projects_Folder / "Line 1");
    open_project(state, "Line 1");
    EXPECT_EQ(state.settings.Project_Name, "Line 1");
    EXPECT_EQ(state.Project_Folder, state.Projects_Folder / "Line 1");
    EXPECT_EQ(state.ParGen_File, state.Projects_Folder / "Line 1" / "ParGen.xml");
    EXPECT_EQ(current_project_name(state), "Line 1");

    // Opening the empty name deactivates the project and clears Project_Name, so
    // current_project_name returns empty.
    open_project(state, "");
    EXPECT_FALSE(state.project_active());
    EXPECT_EQ(state.settings.Project_Name, "");
    EXPECT_EQ(current_project_name(state), "");
}

TEST_F(StoreFixture, OpeningANameWhoseFolderIsGoneLeavesNoProjectActive) {
    fs::create_directory(dir / "MASTER");
    fs::create_directory(state.Projects_Folder / "Line 1");
    // A missing folder leaves no project active, and so does a name that is not a single folder
    // directly in PROJECTS, even when a folder is there (../MASTER). ParGen_File then falls back
    // to the bare relative name.
    for (const std::string name : {"Deleted", "../MASTER", "..", "."}) {
        SCOPED_TRACE(name);
        open_project(state, "Line 1");
        ASSERT_TRUE(state.project_active());
        open_project(state, name);
        EXPECT_FALSE(state.project_active());
        EXPECT_EQ(state.settings.Project_Name, "");
        EXPECT_EQ(state.ParGen_File, fs::path("ParGen.xml"));
    }
}

TEST_F(StoreFixture, AnyFolderThatOpenOpensIsRestoredAtTheNextStart) {
    // Folders made outside the program may carry names the new-configuration dialog would
    // refuse; once opened they are remembered like any other.
    std::vector<std::string> names{"v1..2", "x.."};
#ifndef _WIN32
    // These names hold characters that a Windows folder name cannot, so they are tried only on
    // other systems.
    names.insert(names.end(), {"a:b", "what?", "tab\there"});
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(::testing::PrintToString(name));
        fs::create_directory(state.Projects_Folder / name);
        open_project(state, name);
        ASSERT_TRUE(state.project_active());
        // Clearing Project_Folder stands for a fresh start: only the remembered Project_Name is
        // left for restore_last_project to rebuild from.
        state.Project_Folder.clear();
        restore_last_project(state);
        EXPECT_TRUE(state.project_active());
        EXPECT_EQ(state.settings.Project_Name, name);
        EXPECT_EQ(state.Project_Folder, state.Projects_Folder / name);
    }
}

TEST_F(StoreFixture, RestoreKeepsOnlyAnExistingSingleFolderName) {
    fs::create_directory(state.Projects_Folder / "Line 1");
    fs::create_directory(dir / "MASTER");
    struct Case {
        std::string name;
        bool active;
    } cases[] = {{"Line 1", true}, {"Deleted", false}, {"", false},
                 {"../MASTER", false}, {"..", false}, {"Line 1/", false}};
    // Restore keeps a name only when it is one existing folder directly in PROJECTS. A trailing
    // slash, .., ../MASTER or a deleted folder is dropped, and Project_Name is cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.settings.Project_Name = c.name;
        state.Project_Folder.clear();
        restore_last_project(state);
        EXPECT_EQ(state.project_active(), c.active);
        EXPECT_EQ(state.settings.Project_Name, c.active ? c.name : "");
    }
}

// A command's project argument: what exists where the command runs comes first; a project
// name is looked up in PROJECTS only when nothing is there, and only as a valid name.
TEST(FindProjectArgument, TakesTheGivenPathFirstThenAProjectOfThatName) {
    TempDir dir;
    const fs::path projects = dir / "PROJECTS";
    fs::create_directories(projects / "Line 1");
    fs::create_directories(projects / "Here");
    fs::create_directories(dir / "work" / "Here");
    write_bytes(projects / "File", "x");
    const fs::path work = dir / "work";
    struct Case {
        std::string argument;
        fs::path folder;
        bool in_projects;
    } const cases[] = {
        {path_to_utf8(projects / "Line 1"), projects / "Line 1", false},  // a path that exists
        {path_to_utf8(work / "Here"), work / "Here", false},              // wins over PROJECTS/Here
        {"Line 1", projects / "Line 1", true},                            // a name, found in PROJECTS
        {"Missing", "Missing", false},                                    // neither: as given
        {"File", "File", false},                                          // not a folder in PROJECTS
        {"Line 1/", "Line 1/", false},                                    // not a valid name
        {"../PROJECTS/Line 1", "../PROJECTS/Line 1", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // "Here" exists both in work and in PROJECTS; the full work path is chosen because it
        // exists where given. A PROJECTS entry that is a file, like File, is never taken.
        const ProjectArgument found = find_project_argument(c.argument, projects);
        EXPECT_EQ(found.folder, c.folder) << c.argument;
        EXPECT_EQ(found.in_projects, c.in_projects) << c.argument;
    }
    EXPECT_FALSE(find_project_argument("Line 1", fs::path()).in_projects) << "no program folder, no lookup";
}

}  // namespace
}  // namespace tessera
