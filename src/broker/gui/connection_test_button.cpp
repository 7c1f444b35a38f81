#include "broker/gui/connection_test_button.h"

#include <QBoxLayout>
#include <QEvent>

#include "app/app_state.h"
#include "broker/report_text.h"
#include "widgets/dialog_frame.h"
#include "widgets/qt_text.h"

namespace tessera {

namespace {
constexpr int kKeyHint = 1204;  // "%1 (%2)": a hint and the keys that press its button
}  // namespace

ConnectionTestButton::ConnectionTestButton(gui::DialogFrame& dialog, AppState& state, Prompter& prompter,
                                           TFBrokerTest::SettingsSource settings)
    : QPushButton(dialog.Btn_OK()->parentWidget()),
      state_(state),
      window_(new TFBrokerTest(state, prompter, std::move(settings), &dialog)) {
    setObjectName(QStringLiteral("Btn_Test_Connection"));
    setAutoDefault(false);
    // Into the button panel, just left of OK.
    if (auto* panel = qobject_cast<QBoxLayout*>(dialog.Btn_OK()->parentWidget()->layout())) {
        panel->insertWidget(panel->indexOf(dialog.Btn_OK()), this);
    }
    // In the tab order too: after whatever came before OK, then OK.
    if (QWidget* before = dialog.Btn_OK()->previousInFocusChain(); before != nullptr && before != this) {
        QWidget::setTabOrder(before, this);
    }
    QWidget::setTabOrder(this, dialog.Btn_OK());
    connect(this, &QPushButton::clicked, this, &ConnectionTestButton::Btn_Test_ConnectionClick);
    // Closing the dialog ends the test; the next opening starts from the test client ID.
    connect(&dialog, &QDialog::finished, window_, [this] {
        window_->cancel_test();
        window_->use_test_client_id();
        window_->hide();
    });
    dialog.installEventFilter(this);
    Set_Lang();
}

void ConnectionTestButton::Set_Lang() {
    setText(gui::caption_text(state_.msg(broker::msg::kTestConnection)));
    setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));  // after setText, which replaces it
    setToolTip(gui::hint_with_keys(state_.msg(kKeyHint), state_.msg(broker::msg::kTestConnectionHint), {},
                                   shortcut()));
    window_->Set_Lang();
}

bool ConnectionTestButton::eventFilter(QObject* watched, QEvent* event) {
    // The language may have changed while the dialog was hidden.
    if (event->type() == QEvent::Show) Set_Lang();
    return QPushButton::eventFilter(watched, event);
}

void ConnectionTestButton::Btn_Test_ConnectionClick() {
    window_->show();
    window_->raise();
    window_->activateWindow();
    window_->start_test();
}

}  // namespace tessera
