#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "shell/step_actions.h"

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace tessera {

struct AppState;
class Prompter;
class TFNew_Project;
class TFOpenConf;

// The main window: the four steps, the active configuration, the Information, Options and
// Close buttons and the link to the maker's site. It shows the state that Form_Create
// prepared (it does not read any file itself), creates the two project dialogs, and saves
// the settings when it closes. Every message box goes through the given Prompter.
class TFTesseraFirmWare final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 694;
    static constexpr int kCreateBinTop = 244;
    static constexpr int kClientHeight = kCreateBinTop + 152;  // 396
    static constexpr int kTimerInterval = 60000;           // the first check after start-up
    static constexpr int kTimerRepeatInterval = 7200000;   // every later one

    TFTesseraFirmWare(AppState& state, Prompter& prompter, QWidget* parent = nullptr);
    ~TFTesseraFirmWare() override;

    void set_step_actions(StepActions actions) { actions_ = std::move(actions); }

    // Assigns every text of the window from the message table.
    void Set_Lang();
    // Re-applies the texts of the main window and then of every registered dialog, in the
    // order they were registered (the two project dialogs come first).
    void Change_Language();
    void add_set_lang(std::function<void()> set_lang) { set_langs_.push_back(std::move(set_lang)); }

    // "Options": a confirmed change is saved and the new-version timer follows it.
    void Btn_OpzClick();
    void Create_New_Project();
    void Open_Project();

    // Saves Tessera.xml; a file that cannot be written is reported in one error box.
    bool save_settings();
    // Starts or stops Timer_Update after the options changed.
    void apply_update_timer();

    // A tick of Timer_Update: stops the timer and starts the new-version check; its result
    // comes back through Update_Check_Done, which re-arms the timer at two hours.
    void Timer_UpdateTimer();
    // Shows LL_Update when a newer version exists and hides it otherwise.
    void Update_Check_Done(bool newer);

    // The link label of the new-version check: shows it with this text and target.
    void show_update_link(const QString& text, const QString& target);
    void LL_UpdateLinkClick(const QString& link);
    void L_CorvaneClick();

    TFNew_Project* new_project_dialog() const { return new_project_; }
    TFOpenConf* open_conf_dialog() const { return open_conf_; }
    Prompter& prompter() const { return prompter_; }

protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_controls();
    void show_project_labels();
    void run_action(const std::function<void()>& action);
    // A step of the open project (settings, topics, update); without one, an error box says so.
    void run_project_step(const std::function<void()>& action);

    AppState& state_;
    Prompter& prompter_;
    StepActions actions_;
    std::vector<std::function<void()>> set_langs_;

    QLabel* l_sw_code_ = nullptr;
    QLabel* l_sw_desc_ = nullptr;
    QLabel* l_begin_ = nullptr;
    QLabel* l_name_conf_ = nullptr;
    QLabel* l_name_conf_l2_ = nullptr;
    QLabel* l_step_[8] = {};
    QLabel* l_corvane_ = nullptr;
    QLabel* ll_update_ = nullptr;
    QToolButton* btn_info_ = nullptr;
    QToolButton* btn_opz_ = nullptr;
    QToolButton* btn_close_ = nullptr;
    QPushButton* btn_new_ = nullptr;
    QPushButton* btn_open_ = nullptr;
    QPushButton* btn_prm_gen_ = nullptr;
    QPushButton* btn_mqtt_set_topic_ = nullptr;
    QPushButton* btn_create_bin_ = nullptr;
    QTimer* timer_update_ = nullptr;
    bool checking_ = false;  // a tick's check runs; its result re-arms the timer

    TFNew_Project* new_project_ = nullptr;
    TFOpenConf* open_conf_ = nullptr;
};

}  // namespace tessera
