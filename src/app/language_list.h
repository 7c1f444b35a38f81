#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessera {

struct AppState;

// The language files a user can choose: the names (with ".lng") of the regular, readable
// files in the folder whose names end in ".lng", sorted ignoring letter case. Folders, links
// to folders and files that cannot be opened for reading are left out; a missing folder gives
// an empty list.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_folder);

// The language's name as the options dialog shows it: the file name without ".lng".
std::string language_name(const std::string& file_name);

// The flag shown beside a language: <name>.bmp, else DefaultFlag.bmp, else none (empty).
std::filesystem::path flag_picture(const std::filesystem::path& language_folder, const std::string& name);

// One page of the language list, six slots to a page.
struct LanguagePage {
    static constexpr int kSlots = 6;
    int page = 1;
    int pages = 0;               // (count + 5) / 6; 0 for an empty list
    std::string page_label;      // "Page 2 / 3" in the table's words
    bool prev_visible = false;   // unless on page 1
    bool next_visible = false;   // unless on the last page
    struct Slot {
        std::string name;                  // empty: slot hidden
        std::filesystem::path picture;     // empty: picture hidden
    };
    Slot slot[kSlots];
};

LanguagePage Update_Lang_Page(const AppState& state, const std::vector<std::string>& languages, int page);

int language_page_count(std::size_t languages);

// The page after a click on Btn_Next (forward) or Btn_Prev: never past either end.
int turn_language_page(int page, int pages, bool forward);

// The question before a switch: "Do you want to change the Language from English to Deutsch?"
std::string language_switch_question(const AppState& state, const std::string& from, const std::string& to);

// The options dialog's enabling rule: CB_Update only with CB_En_Con ticked, Btn_Check_Update
// only with both ticked. Disabling never unticks.
struct OptionsEnabling {
    bool cb_update = false;
    bool btn_check_update = false;
};
OptionsEnabling Update_CheckBox(bool en_con_ticked, bool update_ticked);

}  // namespace tessera
