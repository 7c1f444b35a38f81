#pragma once

#include <string>
#include <vector>

#include "widgets/dialog_frame.h"

class QLabel;
class QListWidget;

namespace tessera {

struct AppState;

// "Open Configuration": lists the project folders (sorted, ignoring letter case) with the
// active project, or else the first name, selected. Name_Conf is the chosen name and keeps
// its value between showings; OK closes the dialog without a check, and the main window
// then opens Name_Conf.
class TFOpenConf final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 377;
    static constexpr int kClientHeight = 351;

    explicit TFOpenConf(AppState& state, QWidget* parent = nullptr);

    void Set_Lang();
    const std::string& Name_Conf() const { return name_conf_; }
    const std::vector<std::string>& SL() const { return sl_; }

protected:
    void FormShow() override;

private:
    void ListBox1Click(int row);

    AppState& state_;
    std::vector<std::string> sl_;
    std::string name_conf_;
    QLabel* label1_;
    QListWidget* list_box1_;
};

}  // namespace tessera
