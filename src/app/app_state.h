#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lang/message_table.h"

namespace tessera {

// The process-wide state the main window owns. One object per run, passed by reference to
// whoever needs it. A project is active exactly when Project_Folder is not empty; then
// Project_Name is not empty and Project_Folder is Projects_Folder / Project_Name.
struct AppState {
    MessageTable messages;

    std::filesystem::path Program_Folder;
    std::filesystem::path Master_Folder;
    std::filesystem::path Projects_Folder;
    std::filesystem::path Language_Folder;

    std::string Project_Name;
    std::filesystem::path Project_Folder;
    std::filesystem::path ParGen_File;
    std::filesystem::path Topic_File;
    // Files of the other converter families' editors, by file name; hidden in this build.
    std::map<std::string, std::filesystem::path> Other_Files;

    std::string Title_Text = "Corvane - Configurator CFG2093 - EtherNet/IP / MQTT ";
    std::string SW_Code = "CFG2093";
    std::string SW_Desc = "EtherNet/IP / MQTT - Converter";

    std::string Last_IP = "192.168.2.205";
    int Update_Option = 0;
    bool Read_Back = true;
    std::string Current_Language = "English";
    bool Opt_Internet = false;
    bool Opt_Update = false;
    bool Opt_Jump_Field = false;
    bool Opt_Auto_Size = false;

    std::vector<std::string> Row_Clipboard;

    bool project_active() const { return !Project_Folder.empty(); }
    // Message-table entry by index.
    const std::string& msg(int index) const { return messages[index]; }
};

}  // namespace tessera
