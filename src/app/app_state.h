#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "lang/message_table.h"

namespace tessera {

// The process-wide state the main window owns. One object per run, passed by reference to
// whoever needs it. A project is active exactly when Project_Folder is not empty; then
// settings.Project_Name is not empty and Project_Folder is Projects_Folder / that name.
struct AppState {
    MessageTable messages;

    std::filesystem::path Program_Folder;
    std::filesystem::path Master_Folder;
    std::filesystem::path Projects_Folder;
    std::filesystem::path Language_Folder;

    // What Tessera.xml keeps: the active project's name, the last device address, the
    // language and the four options.
    Settings settings;

    std::filesystem::path Project_Folder;
    std::filesystem::path ParGen_File;
    std::filesystem::path Topic_File;

    std::string Title_Text = "Corvane - Configurator CFG2093 - EtherNet/IP / MQTT ";
    std::string SW_Code = "CFG2093";
    std::string SW_Desc = "EtherNet/IP / MQTT - Converter";

    // The update dialog's last choices of this run (not kept in Tessera.xml).
    int Update_Option = 0;
    bool Read_Back = true;

    std::vector<std::string> Row_Clipboard;

    bool project_active() const { return !Project_Folder.empty(); }
    // Message-table entry by index.
    const std::string& msg(int index) const { return messages[index]; }
};

}  // namespace tessera
