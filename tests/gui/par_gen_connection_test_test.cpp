// The settings dialog's "Test Connection" against a real mosquitto on 127.0.0.1: the values
// typed on screen are tested, and nothing is saved.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <memory>

#include "app/app_state.h"
#include "app/project_store.h"
#include "app/startup.h"
#include "broker/gui/connection_test_window.h"
#include "broker/gui/settings_dialog_tools.h"
#include "pargen/gui/par_gen_dialog.h"
#include "support/gui/gui_test_support.h"
#include "support/mqtt_broker.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

class ParGenConnectionTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void testsWhatIsTypedAndSavesNothing() {
        TestBroker broker;
        ProgramFolder home;
        AppState state;
        QtRecordingPrompter prompter;
        Form_Create(state, home.path());
        create_new_project(state, "Line 1");
        TFParGen dialog(state, prompter);
        attach_to_settings_dialog(dialog, state, prompter);
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("E_MQTT_Server"))->setText(QStringLiteral("127.0.0.1"));
        auto* port = dialog.findChild<QLineEdit*>(QStringLiteral("E_MQTT_Server_Port"));
        port->selectAll();
        QTest::keyClicks(port, QString::number(broker.port()));
        dialog.findChild<QLineEdit*>(QStringLiteral("E_MQTT_Client_ID"))->setText(QStringLiteral("press-7"));

        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Btn_Test_Connection"));
        QVERIFY(button != nullptr);
        QCOMPARE(button->parentWidget(), dialog.Btn_OK()->parentWidget());
        QVERIFY(button->x() < dialog.Btn_OK()->x());
        QTest::mouseClick(button, Qt::LeftButton);
        auto* window = dialog.findChild<TFBrokerTest*>(QStringLiteral("TFBrokerTest"));
        QVERIFY(window != nullptr && window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->running(), 10000);
        const QString report = window->findChild<QPlainTextEdit*>(QStringLiteral("M_Report"))->toPlainText();
        QVERIFY2(report.contains(QStringLiteral("client ID \"press-7-test\"")), qPrintable(report));
        QVERIFY2(report.endsWith(QStringLiteral("Connected: the broker accepted the connection.\n")), qPrintable(report));
        QVERIFY(dialog.isVisible());
        QVERIFY(!fs::exists(state.ParGen_File));

        QVERIFY(prompter.texts().isEmpty());
        prompter.answer_next(true);  // discard what was typed
        dialog.reject();
        QVERIFY(!window->isVisible());
        QVERIFY(!fs::exists(state.ParGen_File));
        QCOMPARE(prompter.texts().size(), 1);
    }
};

QTEST_MAIN(ParGenConnectionTest)
#include "par_gen_connection_test_test.moc"
