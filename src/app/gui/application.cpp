#include "app/gui/application.h"

#include "app/app_state.h"
#include "app/gui/about_dialog.h"
#include "app/gui/main_window.h"
#include "app/gui/soft_options_dialog.h"
#include "app/gui/version_checker.h"
#include "app/http_get.h"
#include "app/gui/step_actions.h"
#include "pargen/gui/par_gen_dialog.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_template_dialog.h"
#include "update/gui/boot_dialog.h"
#include "update/gui/update_device.h"

namespace tessera {

Application::Application(AppState& state, Prompter& prompter, std::unique_ptr<HttpGet> http)
    : window_(std::make_unique<TFTesseraFirmWare>(state, prompter)) {
    TFTesseraFirmWare& window = *window_;
    StepActions actions;

    // Step 2 "Set Communication": the editor of ParGen.xml.
    par_gen_ = new TFParGen(state, prompter, &window);
    actions.show_par_gen = [par_gen = par_gen_] { par_gen->exec(); };

    // The new-version check: one at a time, off the user-interface thread; the main window's
    // timer and the options dialog share it.
    if (!http) http = std::make_unique<CurlHttpGet>();
    checker_ = new VersionChecker(std::move(http), state.SW_Code, &window);
    actions.check_version = [checker = checker_, &window] {
        checker->request(&window, [&window](const VersionCheckResult& r) { window.Update_Check_Done(r.newer); });
    };

    // "Information": fixed English texts, no Set_Lang.
    about_ = new TFAbout(state, &window);
    actions.show_about = [about = about_] { about->exec(); };

    // "Options": a language switch re-applies the texts of every dialog at once.
    options_ = new TFSoftOptions(state, prompter, *checker_, [&window] { window.Change_Language(); }, &window);
    window.add_set_lang([options = options_] { options->Set_Lang(); });
    actions.show_options = [options = options_] { return options->exec() == QDialog::Accepted; };

    // Step 3 "MQTT Set Topic": the topic editor and the template dialog it opens.
    topic_template_ = new TFTopicTemplate(state, &window);
    window.add_set_lang([d = topic_template_] { d->Set_Lang(); });
    topic_editor_ = new TFMQTT_Set_Topic(state, prompter, *topic_template_, &window);
    window.add_set_lang([d = topic_editor_] { d->Set_Lang(); });
    actions.show_topic_editor = [d = topic_editor_] { d->exec(); };

    // Step 4 "Update Device UDP": build both images, then the update dialog.
    boot_ = new TFBoot(state, prompter, &window);
    window.add_set_lang([boot = boot_] { boot->Set_Lang(); });
    actions.update_device = [&state, boot = boot_] { Update_Device(state, *boot); };
    window.add_set_lang([par_gen = par_gen_] { par_gen->Set_Lang(); });

    window.set_step_actions(std::move(actions));
}

Application::~Application() = default;

}  // namespace tessera
