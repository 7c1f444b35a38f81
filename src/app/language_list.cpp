/*
 * Builds and pages the language list for the options dialog. Create_Lang_List scans the folder for
 * readable regular files ending in .lng and sorts them ignoring case. Update_Lang_Page cuts the
 * sorted list into six-slot pages, strips the extension with language_name and finds each flag
 * with flag_picture. turn_language_page keeps page numbers within range, and the remaining helpers
 * build message text from AppState's table or apply the two check boxes' enabling rule.
 */
#include "app/language_list.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "app/app_state.h"
#include "common/paths.h"
#include "common/text.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

constexpr std::string_view kExtension = ".lng";

bool readable(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return in.is_open();
}

}  // namespace

std::vector<std::string> Create_Lang_List(const fs::path& language_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(language_folder, ec);
    if (ec) return names;
    // Incrementing with an error code keeps a bad entry from throwing; the first error ends the
    // scan, keeping the names found so far.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& file = it->path();
        const std::string name = path_to_utf8(file.filename());
        // The extension as the language is loaded: name + ".lng", exactly.
        if (name.size() <= kExtension.size() || !name.ends_with(kExtension)) continue;
        std::error_code kind_error;
        if (!fs::is_regular_file(file, kind_error) || !readable(file)) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = to_lower_ascii(a);
        const std::string lb = to_lower_ascii(b);
        return la != lb ? la < lb : a < b;  // one order for names that differ in case only
    });
    return names;
}

std::string language_name(const std::string& file_name) {
    // A name shorter than the extension gives an empty string instead of an out-of-range substr.
    return file_name.size() >= kExtension.size() ? file_name.substr(0, file_name.size() - kExtension.size())
                                                 : std::string();
}

fs::path flag_picture(const fs::path& language_folder, const std::string& name) {
    std::error_code ec;
    const fs::path own = language_folder / utf8_to_path(name + ".bmp");
    if (fs::is_regular_file(own, ec)) return own;
    const fs::path fallback = language_folder / "DefaultFlag.bmp";
    if (fs::is_regular_file(fallback, ec)) return fallback;
    return {};
}

int language_page_count(std::size_t languages) {
    // Rounds up: 13 languages give (13 + 5) / 6 = 3 pages, 12 give 2, and none give 0.
    return static_cast<int>((languages + LanguagePage::kSlots - 1) / LanguagePage::kSlots);
}

int turn_language_page(int page, int pages, bool forward) {
    // Forward stops at pages, so page 3 of 3 stays 3; with 0 pages, page 1 also stays 1.
    if (forward) return page + 1 <= pages ? page + 1 : page;
    return page > 1 ? page - 1 : page;
}

LanguagePage Update_Lang_Page(const AppState& state, const std::vector<std::string>& languages, int page) {
    LanguagePage p;
    p.page = page;
    p.pages = language_page_count(languages.size());
    p.page_label = state.msg(305) + std::to_string(page) + state.msg(306) + std::to_string(p.pages);
    p.prev_visible = page != 1;
    p.next_visible = page != p.pages;
    // The index of the page's first entry, held in long so that a page of 0 or below gives
    // negative indices that the loop skips. Page 3 starts at 12, so with 14 languages slots 2 to 5
    // stay empty.
    const long first = static_cast<long>(page - 1) * LanguagePage::kSlots;
    for (int k = 0; k < LanguagePage::kSlots; ++k) {
        const long i = first + k;
        if (i < 0 || i >= static_cast<long>(languages.size())) continue;
        p.slot[k].name = language_name(languages[static_cast<std::size_t>(i)]);
        p.slot[k].picture = flag_picture(state.Language_Folder, p.slot[k].name);
    }
    return p;
}

std::string language_switch_question(const AppState& state, const std::string& from, const std::string& to) {
    return state.msg(316) + from + state.msg(317) + to + state.msg(318);
}

OptionsEnabling Update_CheckBox(bool en_con_ticked, bool update_ticked) {
    return {en_con_ticked, en_con_ticked && update_ticked};
}

}  // namespace tessera
