#pragma once

#include <functional>

namespace tessera {

// What the main window's buttons and timer start beyond the project dialogs. The application
// fills these in as the dialogs exist; an action left unset does nothing. The main window
// shows any exception an action throws in an error box and carries on.
struct StepActions {
    std::function<void()> show_about;         // "Information": TFAbout
    std::function<bool()> show_options;       // "Options": TFSoftOptions; true when confirmed with OK
    std::function<void()> show_par_gen;       // Step 2 "Set Communication": TFParGen
    std::function<void()> show_topic_editor;  // Step 3 "MQTT Set Topic": TFMQTT_Set_Topic
    std::function<void()> update_device;      // Step 4 "Update Device UDP": Update_Device
    std::function<void()> check_version;      // each tick of Timer_Update
};

}  // namespace tessera
