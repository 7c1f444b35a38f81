#include "app/project_store.h"

#include <cstdio>

#include <algorithm>
#include <system_error>

#include "app/app_state.h"
#include "common/paths.h"
#include "common/project_files.h"
#include "common/text.h"

namespace fs = std::filesystem;

namespace tessera {

namespace {

fs::path project_path(const AppState& state, const std::string& name) {
    return state.Projects_Folder / utf8_to_path(name);
}

// A name that stands for one folder directly below PROJECTS: whatever the folder is called,
// it never leads elsewhere (no separator, no root, not "." or "..").
bool names_one_folder(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) {
        return false;
    }
    const fs::path path = utf8_to_path(name);
    return !path.has_root_path() && path == path.filename();
}

// Whether name is an existing project folder: what Open and the start-up both accept.
bool is_project_folder(const AppState& state, const std::string& name) {
    std::error_code ec;
    return names_one_folder(name) && fs::is_directory(project_path(state, name), ec);
}

void activate(AppState& state, const std::string& name) {
    state.settings.Project_Name = name;
    state.Project_Folder = name.empty() ? fs::path{} : project_path(state, name);
}

}  // namespace

bool natural_name_less(std::string_view a, std::string_view b) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Whole numbers by value: leading zeros dropped, then the longer run is larger.
            std::size_t ai = i;
            std::size_t bj = j;
            while (ai < a.size() && a[ai] == '0') ++ai;
            while (bj < b.size() && b[bj] == '0') ++bj;
            std::size_t ae = ai;
            std::size_t be = bj;
            while (ae < a.size() && is_digit(a[ae])) ++ae;
            while (be < b.size() && is_digit(b[be])) ++be;
            if (ae - ai != be - bj) return ae - ai < be - bj;
            const int order = a.substr(ai, ae - ai).compare(b.substr(bj, be - bj));
            if (order != 0) return order < 0;
            i = ae;
            j = be;
            continue;
        }
        const char ca = to_lower_ascii(a.substr(i, 1))[0];
        const char cb = to_lower_ascii(b.substr(j, 1))[0];
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;  // equal but for letter case or leading zeros: a fixed order all the same
}

void Set_Files(AppState& state) {
    const ProjectFiles files = project_files(state.Project_Folder);
    state.ParGen_File = files.pargen;
    state.Topic_File = files.topics;
}

void restore_last_project(AppState& state) {
    activate(state, is_project_folder(state, state.settings.Project_Name) ? state.settings.Project_Name : std::string{});
}

namespace {

bool is_windows_device_name(const std::string& name) {
    // The part before the first dot, without the blanks Windows drops before the dot.
    std::string stem = to_lower_ascii(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (const std::string_view device : kDevices) {
        if (stem == device) return true;
    }
    // COM0-COM9 and LPT0-LPT9, also with the superscript digits 1, 2 and 3.
    if (stem.size() < 4 || (stem.compare(0, 3, "com") != 0 && stem.compare(0, 3, "lpt") != 0)) return false;
    const std::string_view digit = std::string_view(stem).substr(3);
    return (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') || digit == "\xc2\xb9" ||
           digit == "\xc2\xb2" || digit == "\xc2\xb3";
}

}  // namespace

ProjectArgument find_project_argument(const std::string& argument, const fs::path& projects_folder) {
    const fs::path given = utf8_to_path(argument);
    std::error_code ec;
    if (argument.empty() || fs::symlink_status(given, ec).type() != fs::file_type::not_found ||
        !is_valid_project_name(argument) || projects_folder.empty()) {
        return {given, false};
    }
    const fs::path named = projects_folder / given;
    if (!fs::is_directory(named, ec)) return {given, false};
    return {named, true};
}

bool is_valid_project_name(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
    // Windows drops blanks at either end and a dot at the end of a folder name: such a name
    // would show in the open list as a blank row or as a twin of another project.
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) return false;
    }
    // Projects are shared between machines: a name Windows keeps for a device (CON, NUL,
    // COM1, ... also with an extension, as in "nul.txt") is no folder there.
    return !is_windows_device_name(name);
}

MessageRef project_name_problem(const std::string& name) {
    if (name.empty()) return {};
    if (name == "." || name.find("..") != std::string::npos) return {1424, {}};
    if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') return {1423, {}};
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
            return {1421, {code}};
        }
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) return {1420, {std::string(1, c)}};
    }
    if (is_windows_device_name(name)) return {1422, {name}};
    return {};
}

int create_project_folder(const fs::path& parent, const std::string& name) {
    if (name.empty()) return 107;
    if (!is_valid_project_name(name)) return 105;
    const fs::path folder = parent / utf8_to_path(name);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return 106;
    if (!fs::create_directory(folder, ec) || ec) return 105;  // also a file of that name
    fs::create_directories(project_files(folder).bin, ec);  // a missing bin folder shows when images are saved
    return 0;
}

int create_new_project(AppState& state, const std::string& name) {
    const int refused = create_project_folder(state.Projects_Folder, name);
    if (refused != 0) return refused;
    activate(state, name);
    Set_Files(state);
    return 0;
}

std::vector<std::string> Load_Existing_Configuration(const fs::path& projects_folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(projects_folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_directory(type_ec)) names.push_back(path_to_utf8(it->path().filename()));
    }
    std::sort(names.begin(), names.end(), natural_name_less);
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& names, const std::string& current) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (equals_ignore_case(names[i], current)) return static_cast<int>(i);
    }
    return -1;
}

std::string current_project_name(const AppState& state) {
    return state.project_active() ? path_to_utf8(state.Project_Folder.filename()) : std::string{};
}

void open_project(AppState& state, const std::string& name_conf) {
    activate(state, is_project_folder(state, name_conf) ? name_conf : std::string{});
    Set_Files(state);
}

}  // namespace tessera
