#include "app/gui/application.h"

#include "app/app_state.h"
#include "app/gui/main_window.h"
#include "app/gui/step_actions.h"
#include "pargen/gui/par_gen_dialog.h"
#include "update/gui/boot_dialog.h"
#include "update/gui/update_device.h"

namespace tessera {

Application::Application(AppState& state, Prompter& prompter)
    : window_(std::make_unique<TFTesseraFirmWare>(state, prompter)) {
    TFTesseraFirmWare& window = *window_;
    StepActions actions;

    // Step 2 "Set Communication": the editor of ParGen.xml.
    par_gen_ = new TFParGen(state, prompter, &window);
    actions.show_par_gen = [par_gen = par_gen_] { par_gen->exec(); };

    // Step 4 "Update Device UDP": build both images, then the update dialog.
    boot_ = new TFBoot(state, prompter, &window);
    window.add_set_lang([boot = boot_] { boot->Set_Lang(); });
    actions.update_device = [&state, boot = boot_] { Update_Device(state, *boot); };
    window.add_set_lang([par_gen = par_gen_] { par_gen->Set_Lang(); });

    window.set_step_actions(std::move(actions));
}

Application::~Application() = default;

}  // namespace tessera
