// The "Test Connection" button and its report window against a real mosquitto on 127.0.0.1,
// on a dialog frame standing in for the settings dialog.
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>

#include "app/app_state.h"
#include "broker/gui/connection_test_button.h"
#include "support/gui/gui_test_support.h"
#include "support/mqtt_broker.h"
#include "widgets/dialog_frame.h"
#include "widgets/qt_text.h"

using namespace tessera;
using namespace tessera::testing;

namespace {

// A settings dialog in miniature: the server port is typed into a field, so the test can
// change the values on screen.
class SettingsFrame : public gui::DialogFrame {
public:
    // Builds a port field named like the settings dialog's own, then a button whose callback calls
    // values() on each click rather than once. That is why a later run sees a port changed on
    // screen. The report window's 3 s timeout set here can be overridden by a test before it
    // clicks.
    explicit SettingsFrame(AppState& state, Prompter& prompter) : gui::DialogFrame("CFG2093", nullptr) {
        port = new QLineEdit(content());
        port->setObjectName(QStringLiteral("E_MQTT_Server_Port"));
        auto* layout = new QVBoxLayout(content());
        layout->addWidget(port);
        button = new ConnectionTestButton(*this, state, prompter, [this] { return values(); });
        button->window().set_timeout(std::chrono::milliseconds(3000));
    }
    TParGenSettings values() const {
        TParGenSettings s = TParGenSettings::new_project();
        s.set_text("MQTT_Server_URL", "127.0.0.1");
        s.set_text("MQTT_Server_Port", gui::to_utf8(port->text()));
        s.set_text("MQTT_Client_ID", "plant-gw");
        s.set_text("MQTT_Keep_Alive", "60");
        return s;
    }
    QLineEdit* port;
    ConnectionTestButton* button;
};

// Relies on the report window holding a QPlainTextEdit named M_Report.
QString report_of(const TFBrokerTest& window) {
    return window.findChild<QPlainTextEdit*>(QStringLiteral("M_Report"))->toPlainText();
}

}  // namespace

// state and prompter are members, so every slot shares them. The prompter records each question
// shown and answers with whatever answer_next queued.
class ConnectionTestButtonTest : public QObject {
    Q_OBJECT
    AppState state;
    QtRecordingPrompter prompter;

private slots:
    // Loads the default messages once, so msg(4281) and msg(4297) return the texts that the
    // tooltip and warning checks compare against.
    void initTestCase() { state.messages.Default_Messages(); }

    // Runs after each slot, so a failing check that leaves the report window or a prompt open is
    // reported here instead of spilling into the next slot.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void theButtonSitsLeftOfOkAndCancel() {
        SettingsFrame frame(state, prompter);
        auto* button = frame.findChild<QPushButton*>(QStringLiteral("Btn_Test_Connection"));
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QStringLiteral("Test Connection"));
        QCOMPARE(button->toolTip(), QString::fromUtf8(state.msg(4281).c_str()) + " (Ctrl+T)");
        QCOMPARE(button->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
        // The button must sit in the same box layout as OK, directly before it, with Cancel
        // directly after OK.
        auto* panel = qobject_cast<QBoxLayout*>(frame.Btn_OK()->parentWidget()->layout());
        QVERIFY(panel != nullptr);
        QVERIFY(panel->indexOf(button) >= 0);
        QCOMPARE(panel->indexOf(button) + 1, panel->indexOf(frame.Btn_OK()));
        QCOMPARE(panel->indexOf(frame.Btn_OK()) + 1, panel->indexOf(frame.Btn_Cancel()));
        QVERIFY2(!button->autoDefault() && !button->isDefault(), "Enter still confirms with OK");
    }

    // The first run against a live broker must report the derived client ID and end with the
    // success line. The port is then switched to a free loopback port where nothing listens. "Test
    // Again" must then report connection refused, which proves the values are read again from the
    // screen.
    void testsTheValuesOnScreenAndReportsEachStep() {
        TestBroker broker;
        SettingsFrame frame(state, prompter);
        frame.port->setText(QString::number(broker.port()));
        frame.show();
        QTest::mouseClick(frame.button, Qt::LeftButton);
        TFBrokerTest& window = frame.button->window();
        QVERIFY(window.isVisible());
        // The test runs while events are processed, so this polls up to 10 s for running() to turn
        // false.
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
        const QString report = report_of(window);
        QVERIFY2(report.contains(QStringLiteral("client ID \"plant-gw-test\"")), qPrintable(report));
        QVERIFY2(report.endsWith(QStringLiteral("\nConnected: the broker accepted the connection.\n")), qPrintable(report));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_Status"))->text(),
                 QStringLiteral("Connected: the broker accepted the connection."));
        // A screen reader names the report and every other stop of the window.
        QCOMPARE(unnamed_controls(&window), QStringList());
        QCOMPARE(shared_control_names(&window), QStringList());
        QCOMPARE(window.findChild<QPlainTextEdit*>(QStringLiteral("M_Report"))->accessibleName(),
                 QStringLiteral("MQTT Connection Test"));

        // Changed on screen, tested again: the new values, not any saved file.
        frame.port->setText(QString::number(free_loopback_port()));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_Test_Again")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
        QVERIFY2(report_of(window).contains(QStringLiteral("Open TCP connection: failed: connection refused")),
                 qPrintable(report_of(window)));
        // Rejecting the dialog must hide the report window as well.
        frame.reject();
        QVERIFY(!window.isVisible());
    }

    // The listener never answers, so the test ends only through the timeout.
    void theDialogStaysUsableWhileATestWaits() {
        SilentListener silent;
        SettingsFrame frame(state, prompter);
        frame.port->setText(QString::number(silent.port()));
        frame.show();
        TFBrokerTest& window = frame.button->window();
        // Overrides the constructor's 3 s. The report then reads "timed out after 2 s".
        window.set_timeout(std::chrono::milliseconds(2000));
        frame.button->click();
        // Checked right after a programmatic click: the run has started but not finished, so the
        // click did not block.
        QVERIFY(window.running());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("L_Status"))->text(), QStringLiteral("Testing the connection..."));
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("Btn_Test_Again"))->isEnabled());
        // The event loop runs: typing into the dialog works while the broker keeps silent.
        frame.port->setFocus();
        // Typing succeeds only if the event loop keeps running during the test.
        QTest::keyClicks(frame.port, QStringLiteral("0"));
        QVERIFY(frame.port->text().endsWith(QLatin1Char('0')));
        QVERIFY(window.running());
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
        QVERIFY2(report_of(window).contains(QStringLiteral("timed out after 2 s waiting for CONNACK")),
                 qPrintable(report_of(window)));
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("Btn_Test_Again"))->isEnabled());

        // Closing the dialog while a test runs stops the test.
        frame.button->click();
        QVERIFY(window.running());
        // No waiting after reject: the test must already be stopped when reject returns.
        frame.reject();
        QVERIFY(!window.running());
        QVERIFY(!window.isVisible());
    }

    // A device is already connected under plant-gw. Checking the exact-ID box first asks message
    // 4297, with No as the default. Only a Yes checks the box.
    void theDevicesOwnIdOnlyAfterTheWarningIsConfirmed() {
        TestBroker broker;
        WatchClient device(broker.port(), "plant-gw");
        SettingsFrame frame(state, prompter);
        frame.port->setText(QString::number(broker.port()));
        frame.show();
        frame.button->click();
        TFBrokerTest& window = frame.button->window();
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
        auto* exact = window.findChild<QCheckBox*>(QStringLiteral("CB_Exact_Client_ID"));
        QCOMPARE(exact->text(), QStringLiteral("Use the device's own client ID"));

        prompter.clear();
        prompter.answer_next(false);
        // Clicks 6 px from the left edge at mid-height, where the check box draws its indicator.
        QTest::mouseClick(exact, Qt::LeftButton, {}, QPoint(6, exact->height() / 2));
        QVERIFY(!exact->isChecked());
        QCOMPARE(prompter.texts(), QStringList{QString::fromUtf8(state.msg(4297).c_str())});
        QVERIFY2(prompter.shown().back().default_no, "Return keeps the test's own client ID");

        prompter.answer_next(true);
        QTest::mouseClick(exact, Qt::LeftButton, {}, QPoint(6, exact->height() / 2));
        QVERIFY(exact->isChecked());
        QVERIFY(device.connected());
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_Test_Again")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!window.running(), 10000);
        QVERIFY2(report_of(window).contains(QStringLiteral("client ID \"plant-gw\"")), qPrintable(report_of(window)));
        // An MQTT broker drops an existing client when another connects with the same client ID,
        // so the device is disconnected.
        QVERIFY(device.wait_disconnected());
        frame.reject();
        // Rejecting the dialog clears the box, so the next opening starts with the test client ID
        // again.
        QVERIFY2(!exact->isChecked(), "the next opening starts with the test client ID again");
    }
};

QTEST_MAIN(ConnectionTestButtonTest)
#include "connection_test_button_test.moc"
