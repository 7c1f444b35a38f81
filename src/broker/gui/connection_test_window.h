#pragma once

#include <QDialog>

#include <atomic>
#include <chrono>
#include <functional>

#include "broker/connection_test.h"
#include "pargen/pargen_settings.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QThread;

namespace tessera {

struct AppState;
class Prompter;

// The window that runs the MQTT connection test and shows its step report. It tests the
// settings its owner hands it (the values on screen, not the saved file) on a worker thread,
// so the owner and this window stay usable; the report arrives on the user-interface thread.
// Nothing is saved. The check box CB_Exact_Client_ID switches to the device's own client ID,
// after the user has confirmed the warning that the broker will drop a connected device.
class TFBrokerTest final : public QDialog {
    Q_OBJECT
public:
    using SettingsSource = std::function<TParGenSettings()>;

    TFBrokerTest(AppState& state, Prompter& prompter, SettingsSource settings, QWidget* parent);
    ~TFBrokerTest() override;

    // Assigns every text from the message table.
    void Set_Lang();

    // Starts a test with the owner's current values; does nothing while one runs.
    void start_test();
    // Stops a running test at its next wait and waits for the worker to end.
    void cancel_test();
    bool running() const { return worker_ != nullptr; }
    // Back to the safe choice: the next test connects with the ID followed by "-test".
    void use_test_client_id();

    // The time-out of each test (10 s unless a test sets a shorter one).
    void set_timeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    const broker::ConnectionReport& last_report() const { return report_; }

signals:
    // A test ended and its report is shown.
    void finished_test();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CB_Exact_Client_IDClick(bool checked);
    void show_report(const broker::ConnectionReport& report);
    void update_buttons();

    AppState& state_;
    Prompter& prompter_;
    SettingsSource settings_;
    QCheckBox* exact_id_ = nullptr;
    QPlainTextEdit* report_view_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* test_again_ = nullptr;
    QPushButton* close_ = nullptr;
    QThread* worker_ = nullptr;
    std::atomic<bool> cancel_{false};
    unsigned generation_ = 0;  // counts started and cancelled tests
    std::chrono::milliseconds timeout_{10000};
    broker::ConnectionReport report_;
};

}  // namespace tessera
