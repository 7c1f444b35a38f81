#include "shell/application.h"

#include "app/app_state.h"
#include "app/gui/about_dialog.h"
#include "app/gui/soft_options_dialog.h"
#include "app/gui/version_checker.h"
#include "app/http_get.h"
#include "broker/gui/settings_dialog_tools.h"
#include "broker/gui/watch_button.h"
#include "broker/watch_view.h"
#include "common/project_error.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_template_dialog.h"
#include "mqtt_topics/topic_file.h"
#include "pargen/gui/par_gen_dialog.h"
#include "pargen/pargen_file.h"
#include "shell/main_window.h"
#include "shell/step_actions.h"
#include "update/gui/boot_dialog.h"
#include "update/gui/update_device.h"

#include <QPushButton>

namespace tessera {

namespace {

// The project's files as saved: what the converter runs after an update.
WatchInput saved_project(const AppState& state) {
    TopicFileLoad topics = load_topic_file(state.Topic_File);
    if (!topics.problems.empty()) throw ProjectError(topics.problems.front());
    return WatchInput{load_pargen_file(state.ParGen_File), std::move(topics.tables)};
}

}  // namespace

Application::Application(AppState& state, Prompter& prompter, std::unique_ptr<HttpGet> http)
    : window_(std::make_unique<TFTesseraFirmWare>(state, prompter)) {
    TFTesseraFirmWare& window = *window_;
    StepActions actions;

    // Step 2 "Set Communication": the editor of ParGen.xml.
    par_gen_ = new TFParGen(state, prompter, &window);
    attach_to_settings_dialog(*par_gen_, state, prompter);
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
    // "Watch" in its button panel: the tables as they are on screen, the broker settings as saved.
    editor_watch_ = new WatchButton(
        *topic_editor_->add_panel_button(QStringLiteral("Btn_Watch")), *topic_editor_, state, prompter,
        [&state, d = topic_editor_] {
            d->grid_view(TopicTableKind::Publish).finish_editing();
            d->grid_view(TopicTableKind::Subscribe).finish_editing();
            return WatchInput{load_pargen_file(state.ParGen_File), d->editor().tables()};
        },
        broker::watch_msg::kWatchHint);
    window.add_set_lang([b = editor_watch_] { b->Set_Lang(); });

    // Step 4 "Update Device UDP": build both images, then the update dialog.
    boot_ = new TFBoot(state, prompter, &window);
    window.add_set_lang([boot = boot_] { boot->Set_Lang(); });
    actions.update_device = [&state, boot = boot_] { Update_Device(state, *boot); };
    // "Watch" in the update dialog, shown once an update succeeded: the project as sent.
    auto* watch_after_update = new QPushButton;
    watch_after_update->setObjectName(QStringLiteral("Btn_Watch"));
    boot_->add_button(watch_after_update);
    update_watch_ = new WatchButton(*watch_after_update, *boot_, state, prompter,
                                    [&state] { return saved_project(state); },
                                    broker::watch_msg::kWatchAfterUpdateHint);
    update_watch_->set_hidden_at_showing(true);
    watch_after_update->hide();
    QObject::connect(boot_, &TFBoot::update_succeeded, watch_after_update, &QWidget::show);
    window.add_set_lang([b = update_watch_] { b->Set_Lang(); });
    // Both watch as the same client ID: one watch at a time.
    QObject::connect(&editor_watch_->window(), &TFWatch::watch_started, &update_watch_->window(),
                     &TFWatch::stop_watch);
    QObject::connect(&update_watch_->window(), &TFWatch::watch_started, &editor_watch_->window(),
                     &TFWatch::stop_watch);
    window.add_set_lang([par_gen = par_gen_] { par_gen->Set_Lang(); });

    window.set_step_actions(std::move(actions));
}

Application::~Application() = default;

}  // namespace tessera
