#include "update/gui/update_device.h"

#include "app/app_state.h"
#include "image/build_banks.h"
#include "update/gui/boot_dialog.h"

namespace tessera {

void Update_Device(AppState& state, TFBoot& boot) {
    const BankImages images = Build_Banks(state.ParGen_File, state.Topic_File);
    Save_Banks(images, state.Project_Folder);
    boot.Form_Type = 1;
    boot.exec();
}

}  // namespace tessera
