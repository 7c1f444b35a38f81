#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QPointer>

#include "app/launcher.h"
#include "update/reachability.h"
#include "widgets/dialog_frame.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTimer;
class QWidget;

namespace tessera {

struct AppState;
class Clock;
class EchoClient;
class Prompter;
class ProgramRun;
class UpdaterProgress;

// The platform parts the update dialog uses; tests replace them.
struct UpdateServices {
    std::function<std::unique_ptr<EchoClient>()> make_echo_client;  // default: the system's
    Clock* clock = nullptr;                                          // default: the steady clock
    std::uint32_t updater_limit_ms = kProgramTimeLimitMs;
};

// The update dialog: the device address in four fields, the update option and read-back,
// and Btn_Update ("Execute Update Firmware"), which checks with ICMP echo that the device
// answers and then remembers the choices, writes Ethernet_Update.xml and runs the updater.
// Created once and kept for the whole run; each showing proposes the last address and choices.
//
// An update runs as steps, never inside a click handler: the check runs on a worker thread
// and reports its end with a signal; the updater is watched by a 10 ms timer until it ends
// or the limit passes. The dialog is locked (fields, buttons, closing) from the click until
// the last step is done.
class TFBoot final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 449;
    static constexpr int kIpPanelHeight = 64;
    static constexpr int kOptionsPanelHeight = 100;
    static constexpr int kChangesPanelHeight = 44;  // room for two lines of the changes text

    TFBoot(AppState& state, Prompter& prompter, QWidget* parent = nullptr);
    ~TFBoot() override;

    void set_services(UpdateServices services);

    // 1: update over the network (the only kind this converter uses); 0: serial port.
    int Form_Type = 1;
    // Outcome of the last echo: none yet, answered, not answered (0, 1, 2).
    PingRes ping_res = kPingNoOutcome;

    void Set_Lang();
    void FormShow() override;
    void Btn_UpdateClick();
    // Starts the reachability check of the typed address on a worker; its end continues the
    // update (check_finished).
    void Send_Ping();

    // The four address fields joined with ".", exactly as typed.
    std::string typed_address() const;
    // The one line about the updater's end (empty before an update in this showing).
    QString updater_status() const;
    // The line saying what this update changes against the images last sent.
    QString changes_line() const;
    // Opens the change review against the images last sent as a window.
    void Btn_Show_ChangesClick();

    // How many warnings the project's Data Map lists, in words (hidden when none); set at
    // each showing.
    QString topic_warnings() const;
    // True while the reachability check or the updater runs.
    bool busy() const { return busy_; }

signals:
    // The updater ended without an error: the device runs the images just sent.
    void update_succeeded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Return never starts an update: this dialog has no default button. It presses a focused
    // button other than Btn_Update, which takes a click or its Alt key.
    void keyPressEvent(QKeyEvent* event) override;
    void Btn_OKClick() override { Btn_UpdateClick(); }
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void set_busy(bool busy);
    void show_topic_warnings();
    void check_finished();
    void run_updater();
    void watch_updater();
    void updater_finished(const LaunchOutcome& outcome);
    void show_sent_comparison();

    AppState& state_;
    Prompter& prompter_;
    UpdateServices services_;
    std::unique_ptr<Clock> own_clock_;
    bool busy_ = false;
    PingCheck last_check_;
    QThread* check_thread_ = nullptr;
    std::unique_ptr<ProgramRun> updater_run_;
    std::unique_ptr<UpdaterProgress> progress_;
    QTimer* updater_timer_ = nullptr;

    QWidget* p_ip_address_ = nullptr;
    QWidget* p_options_ = nullptr;
    QWidget* p_serial_ = nullptr;
    QWidget* p_eth_search_ = nullptr;
    QLabel* l_ip_address_ = nullptr;
    QLineEdit* e_ip_[4] = {};
    QLabel* l_update_option_ = nullptr;
    QComboBox* cb_update_options_ = nullptr;
    QCheckBox* cb_read_back_ = nullptr;
    QLabel* l_updater_status_ = nullptr;
    QWidget* p_changes_ = nullptr;
    QLabel* l_update_changes_ = nullptr;
    QPushButton* btn_show_changes_ = nullptr;
    std::string changes_text_;  // the review Show Changes opens
    QPointer<QWidget> changes_window_;  // the review window while it is open
    QLabel* l_topic_warnings_ = nullptr;
};

}  // namespace tessera
