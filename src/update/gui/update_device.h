#pragma once

namespace tessera {

struct AppState;
class TFBoot;

// Step 4 "Update Device UDP" of the main window: builds both device images from the active
// project's ParGen.xml and MQTT_Set_Topic.xml, writes bin/bank1.bin and bin/bank2.bin
// (build_and_save_project_banks, as `cfg2093 build` does), then
// shows the update dialog for an update over the network. A build or a write that fails
// throws ProjectError before the dialog opens, so the updater never sees stale images.
void Update_Device(AppState& state, TFBoot& boot);

}  // namespace tessera
