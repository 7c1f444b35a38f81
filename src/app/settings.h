#pragma once

#include <string>

namespace tessera {

// What the program starts with when Tessera.xml does not say otherwise.
inline constexpr const char* kDefaultDeviceAddress = "192.168.2.205";
inline constexpr const char* kDefaultLanguage = "English";

// The seven values Tessera.xml keeps from one run to the next. The process-wide state holds
// exactly one of these; the file is read into it at start-up and written from it.
// Project_Name is the active project's name, empty when no project is active.
struct Settings {
    std::string Project_Name;
    std::string Last_IP = kDefaultDeviceAddress;
    std::string Current_Language = kDefaultLanguage;
    bool Opt_Internet = false;
    bool Opt_Update = false;
    bool Opt_Jump_Field = false;
    bool Opt_Auto_Size = false;
};

}  // namespace tessera
