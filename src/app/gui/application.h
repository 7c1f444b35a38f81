#pragma once

#include <memory>

namespace tessera {

struct AppState;
class Prompter;
class TFBoot;
class TFParGen;
class TFTesseraFirmWare;

// The configurator's windows: the main window and every dialog its steps open, each created
// once and wired to the main window (its button action and its Set_Lang for language
// changes). main and the tests build the program through this one class, so a step that is
// not wired here is not wired anywhere.
class Application final {
public:
    // Expects Form_Create to have prepared the state. Nothing is shown yet.
    Application(AppState& state, Prompter& prompter);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    TFTesseraFirmWare& main_window() const { return *window_; }
    TFBoot& boot_dialog() const { return *boot_; }
    TFParGen& par_gen_dialog() const { return *par_gen_; }

private:
    std::unique_ptr<TFTesseraFirmWare> window_;
    TFBoot* boot_ = nullptr;      // owned by the main window
    TFParGen* par_gen_ = nullptr;  // owned by the main window
};

}  // namespace tessera
