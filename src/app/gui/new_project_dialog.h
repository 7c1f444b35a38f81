#pragma once

#include "widgets/dialog_frame.h"

class QLabel;
class QLineEdit;

namespace tessera {

struct AppState;
class Prompter;

// "Create New Configuration": asks for a name and creates the project folder with its bin
// folder. An empty name (107), a name whose folder exists (106) and a name that is not one
// valid folder name or cannot be created (105) are refused in an error box and the dialog
// stays open; on success the new project is active and the dialog closes with OK.
class TFNew_Project final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 331;
    static constexpr int kClientHeight = 162;

    TFNew_Project(AppState& state, Prompter& prompter, QWidget* parent = nullptr);

    void Set_Lang();

protected:
    void FormShow() override;
    void Btn_OKClick() override;

private:
    AppState& state_;
    Prompter& prompter_;
    QLabel* label1_;
    QLineEdit* e_new_proj_;
};

}  // namespace tessera
