/*
 * Builds and saves the project's two bank images, then opens the update dialog set for a network
 * update.
 */
#include "update/gui/update_device.h"

#include "app/app_state.h"
#include "project/project_banks.h"
#include "update/gui/boot_dialog.h"

namespace tessera {

void Update_Device(AppState& state, TFBoot& boot) {
    build_and_save_project_banks(state.Project_Folder);
    boot.Form_Type = 1;
    boot.exec();
}

}  // namespace tessera
