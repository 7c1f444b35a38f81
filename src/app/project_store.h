#pragma once

#include <filesystem>
#include <string>

#include "messages/message_ref.h"
#include <string_view>
#include <vector>

namespace tessera {

struct AppState;

// Derives ParGen_File and Topic_File from Project_Folder.
void Set_Files(AppState& state);

// Makes Project_Name active when it names one existing folder directly under PROJECTS (any
// folder Open would open); otherwise no project is active and both Project_Name and
// Project_Folder are empty.
void restore_last_project(AppState& state);

// A configuration name is a single folder name under PROJECTS: not empty, no path
// separator, no "..", no NUL or other control character, none of the characters that
// Windows refuses in file names, no blank at either end and no dot at the end (so a project
// folder can be copied between workstations and no two names in the open list look alike).
bool is_valid_project_name(const std::string& name);
// Why a non-empty name is not valid, as the second line under message 105: which character
// or rule failed. Empty for a valid (or an empty) name.
MessageRef project_name_problem(const std::string& name);

// What a command-line argument naming a project stands for: the path as given when anything
// exists there (a folder where the command runs wins); else, when it is a valid project name
// and projects_folder holds a folder of that name, that folder ("Line 1" for
// PROJECTS/Line 1). Otherwise the path as given, which the command then reports as missing.
struct ProjectArgument {
    std::filesystem::path folder;
    bool in_projects = false;  // found in projects_folder, not where the command runs
};
ProjectArgument find_project_argument(const std::string& argument, const std::filesystem::path& projects_folder);

// Creates the project folder and its bin folder and makes the project active. Returns 0 on
// success, otherwise the message index to show: 107 empty name, 105 a name that is not a
// single valid folder name or a folder that cannot be created (a file of that name, too),
// 106 an existing folder.
// Nothing is created and the state is unchanged when it refuses.
int create_new_project(AppState& state, const std::string& name);

// The folder part of create_new_project: creates parent/name and its bin folder, with the same
// name rules and results, and changes no state (cfg2093 new).
int create_project_folder(const std::filesystem::path& parent, const std::string& name);

// The order of project names in the open list: letters ignoring case, runs of digits by their
// value (Press2 before Press10); names equal that way ordered by their bytes.
bool natural_name_less(std::string_view a, std::string_view b);

// The names of the sub-folders of PROJECTS in natural_name_less order.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_folder);

// Position of the first name equal to current ignoring letter case, or -1.
int Search_Open_Conf(const std::vector<std::string>& names, const std::string& current);

// Name of the active project as listed under PROJECTS (empty when no project is active).
std::string current_project_name(const AppState& state);

// Makes name_conf the active project when it names a folder under PROJECTS. An empty name,
// or a name whose folder is gone (a choice kept from an earlier showing of the open dialog
// after its folder was deleted), leaves no project active.
void open_project(AppState& state, const std::string& name_conf);

}  // namespace tessera
