#pragma once

#include <functional>
#include <string>
#include <vector>

#include "widgets/dialog_frame.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;

namespace tessera {

struct AppState;
class Prompter;
class VersionChecker;

// "Software Options": the language (six language files to a page, each with its flag), the
// internet options with a check for a newer version at once, and two behaviours of the
// editing grids. A language chosen here shows at once in every dialog; it and the options
// become the program's settings only with OK. Cancel keeps the texts on screen but stores
// nothing.
class TFSoftOptions final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 509;
    static constexpr int kClientHeight = 373;

    // change_language re-applies the texts of every dialog (the main window's Change_Language).
    TFSoftOptions(AppState& state, Prompter& prompter, VersionChecker& checker,
                  std::function<void()> change_language, QWidget* parent = nullptr);

    void Set_Lang();

    // The language chosen in this showing of the dialog.
    const std::string& Language_In_Use() const { return language_in_use_; }
    void LangClick(int slot);         // slot 1 to 6 of the page on display
    void Btn_NextClick(bool forward);
    void Btn_Check_UpdateClick();

protected:
    void FormShow() override;
    void Btn_OKClick() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Create_Lang_List();
    void Update_Lang_Page(int page);
    void Update_CheckBox();
    void show_selected_language();
    void LL_Check_UpdateLinkClick(const QString& link);

    AppState& state_;
    Prompter& prompter_;
    VersionChecker& checker_;
    std::function<void()> change_language_;

    std::vector<std::string> sl_languages_;
    int show_page_ = 1;
    std::string language_in_use_;
    int showing_ = 0;  // counts the showings: a check's result belongs to the one that asked

    QTabWidget* pc_options_ = nullptr;
    QWidget* ts_language_ = nullptr;
    QWidget* ts_con_options_ = nullptr;
    QWidget* ts_soft_settings_ = nullptr;
    QLabel* l_sel_lang_ = nullptr;
    // The six language slots: each a flag picture (I_L1 ... I_L6) and the language's name
    // (L_L1 ... L_L6), a button so that a screen reader announces it and Return and Space press it.
    QLabel* slot_flags_[6] = {};
    QPushButton* slot_names_[6] = {};
    QPushButton* btn_prev_ = nullptr;
    QPushButton* btn_next_ = nullptr;
    QLabel* l_page_lang_ = nullptr;
    QCheckBox* cb_internet_ = nullptr;  // CB_En_Con: "Enable Internet Connection"
    QCheckBox* cb_update_ = nullptr;
    QPushButton* btn_check_update_ = nullptr;
    QLabel* ll_check_update_ = nullptr;
    QCheckBox* cb_soft_set_jump_table_ = nullptr;
    QCheckBox* cb_doubleclick_auto_size_ = nullptr;
};

}  // namespace tessera
