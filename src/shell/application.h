#pragma once

#include <memory>

#include "app/http_get.h"

namespace tessera {

struct AppState;
class Prompter;
class TFAbout;
class TFBoot;
class TFMQTT_Set_Topic;
class TFParGen;
class TFSoftOptions;
class TFTopicTemplate;
class VersionChecker;
class WatchButton;
class TFTesseraFirmWare;

// The configurator's windows: the main window and every dialog its steps open, each created
// once and wired to the main window (its button action and its Set_Lang for language
// changes). main and the tests build the program through this one class, so a step that is
// not wired here is not wired anywhere.
class Application final {
public:
    // Expects Form_Create to have prepared the state. Nothing is shown yet. The new-version
    // check asks the maker's site through http (libcurl when none is given).
    Application(AppState& state, Prompter& prompter, std::unique_ptr<HttpGet> http = nullptr);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    TFTesseraFirmWare& main_window() const { return *window_; }
    TFBoot& boot_dialog() const { return *boot_; }
    TFParGen& par_gen_dialog() const { return *par_gen_; }
    TFAbout& about_dialog() const { return *about_; }
    TFSoftOptions& options_dialog() const { return *options_; }
    VersionChecker& version_checker() const { return *checker_; }
    TFMQTT_Set_Topic& topic_editor() const { return *topic_editor_; }
    TFTopicTemplate& topic_template() const { return *topic_template_; }
    // The "Watch" buttons of the topic editor and of the update dialog, with their windows.
    WatchButton& topic_editor_watch() const { return *editor_watch_; }
    WatchButton& update_watch() const { return *update_watch_; }

private:
    std::unique_ptr<TFTesseraFirmWare> window_;
    // Owned by the main window.
    TFBoot* boot_ = nullptr;
    TFParGen* par_gen_ = nullptr;
    TFAbout* about_ = nullptr;
    TFSoftOptions* options_ = nullptr;
    VersionChecker* checker_ = nullptr;
    TFMQTT_Set_Topic* topic_editor_ = nullptr;
    TFTopicTemplate* topic_template_ = nullptr;
    WatchButton* editor_watch_ = nullptr;
    WatchButton* update_watch_ = nullptr;
};

}  // namespace tessera
