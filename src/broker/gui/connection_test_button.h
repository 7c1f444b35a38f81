#pragma once

#include <QPushButton>

#include "broker/gui/connection_test_window.h"

namespace tessera {

namespace gui {
class DialogFrame;
}

// The "Test Connection" button of a settings dialog: placed in the dialog's button panel left
// of OK and Cancel, it tests the values the dialog shows right now in the TFBrokerTest
// window. The button's texts follow the message table each time the dialog is shown; when the
// dialog closes, a running test is stopped, its window closed and the choice of the device's
// own client ID undone. Nothing is saved.
class ConnectionTestButton final : public QPushButton {
    Q_OBJECT
public:
    ConnectionTestButton(gui::DialogFrame& dialog, AppState& state, Prompter& prompter,
                         TFBrokerTest::SettingsSource settings);

    void Set_Lang();
    TFBrokerTest& window() const { return *window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Btn_Test_ConnectionClick();

    AppState& state_;
    TFBrokerTest* window_;
};

}  // namespace tessera
