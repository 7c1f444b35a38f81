// The update dialog on its own: texts, the address fields, the check and the hand-off to the
// updater, with a scripted echo client and a stand-in updater script in the program folder.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/project_store.h"
#include "app/startup.h"
#include "common/clock.h"
#include "common/paths.h"
#include "pargen/pargen_file.h"
#include "project/project_banks.h"
#include "project/sent_images.h"
#include "support/fake_clock.h"
#include "mqtt_topics/topic_file.h"
#include "support/gui/gui_test_support.h"
#include "support/topic_rows.h"
#include "update/echo_client.h"
#include "update/gui/boot_dialog.h"
#include "update/job_file.h"
#include "update/updater_handoff.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

using S = EchoOutcome::Status;

// An echo client that answers from a script (the last entry repeats). It runs on the dialog's
// worker thread; with `hold` set, each request waits until the test lets it go, so the test can
// look at the dialog while a request is on its way.
struct EchoScript {
    std::mutex mutex;
    std::deque<EchoOutcome> outcomes;
    std::vector<std::string> hosts;
    FakeClock* clock = nullptr;
    std::uint64_t takes_ms = 1;
    std::atomic<bool> hold{false};
    std::atomic<int> waiting{0};  // requests waiting for the test

    std::size_t sent() {
        std::lock_guard lock(mutex);
        return hosts.size();
    }
};

class ScriptedEcho final : public EchoClient {
public:
    explicit ScriptedEcho(EchoScript& script) : script_(script) {}
    EchoOutcome echo(const std::string& host) override {
        {
            std::lock_guard lock(script_.mutex);
            script_.hosts.push_back(host);
        }
        if (script_.hold) {
            ++script_.waiting;
            while (script_.hold) std::this_thread::yield();
            --script_.waiting;
        }
        std::lock_guard lock(script_.mutex);
        if (script_.clock != nullptr) script_.clock->advance(script_.takes_ms);
        const EchoOutcome o = script_.outcomes.front();
        if (script_.outcomes.size() > 1) script_.outcomes.pop_front();
        return o;
    }

private:
    EchoScript& script_;
};

// Calls `shown` with the updater's progress window once it is up as the modal window, so a
// test can look at it while the updater runs, however long the way there takes.
class ProgressWatch final : public QObject {
public:
    explicit ProgressWatch(std::function<void(QWidget*)> shown) : shown_(std::move(shown)) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent && object->objectName() == "F_Updater_Progress" &&
            object == QApplication::activeModalWidget()) {
            shown_(static_cast<QWidget*>(object));
        }
        return false;
    }

private:
    std::function<void(QWidget*)> shown_;
};

EchoOutcome reply() { return {S::Reply, 1032, {}}; }
EchoOutcome silence() { return {S::NoAnswer, 0, {}}; }

// One program folder with an active project "Line 1" and the update dialog over it.
struct BootRig {
    ProgramFolder home;
    AppState state;
    QtRecordingPrompter prompter;
    EchoScript script;
    FakeClock fake_clock;
    std::unique_ptr<TFBoot> dialog;

    explicit BootRig(bool real_time_for_the_updater = true) {
        Form_Create(state, home.path());
        create_new_project(state, "Line 1");
        dialog = std::make_unique<TFBoot>(state, prompter);
        script.outcomes = {reply()};
        UpdateServices services;
        services.make_echo_client = [this] { return std::make_unique<ScriptedEcho>(script); };
        if (!real_time_for_the_updater) {
            services.clock = &fake_clock;
            script.clock = &fake_clock;
        }
        services.updater_limit_ms = 60000;
        dialog->set_services(services);
    }

    // An updater that keeps a copy of its job and ends with the given code, after `wait` (shell
    // commands run in the program folder).
    void install_updater(int exit_code, const std::string& wait = "sleep 0") {
        const fs::path updater = updater_program_path(home.path());
        write_bytes(updater, "#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + wait +
                                 "\ncp Ethernet_Update.xml seen.xml\nexit " + std::to_string(exit_code) + "\n");
        fs::permissions(updater, fs::perms::owner_all);
    }
    // Waits until the test makes the file "go" in the program folder (at most 60 s).
    static constexpr const char* kUntilGo =
        "i=0; while [ ! -e go ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done";

    template <class T>
    T* find(const char* name) const { return child<T>(dialog.get(), name); }
    QLineEdit* ip(int n) const { return find<QLineEdit>(("E_IP" + std::to_string(n)).c_str()); }
    void set_ip(const char* a, const char* b, const char* c, const char* d) {
        ip(1)->setText(a);
        ip(2)->setText(b);
        ip(3)->setText(c);
        ip(4)->setText(d);
    }
    void click_update() { QTest::mouseClick(find<QPushButton>("Btn_Update"), Qt::LeftButton); }
    // Clicks "Execute Update Firmware" and lets the check and the updater run to their end.
    bool update_and_wait() {
        click_update();
        return QTest::qWaitFor([this] { return !dialog->busy(); }, 30000);
    }
    QString msg(int index) const { return QString::fromStdString(state.msg(index)); }
};

}  // namespace

class BootDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void showsEveryTextOfTheNetworkVariant() {
        BootRig rig;
        TFBoot& d = *rig.dialog;
        d.show();
        // Each control's text and tooltip from its message.
        struct Text {
            const char* control;  // nullptr: the dialog itself
            const char* property;
            int message;
        };
        const Text texts[] = {
            {nullptr, "windowTitle", 1002},
            {"L_SW_Desc", "text", 1003},
            {"L_IP_Address", "text", 1006},
            {"E_IP1", "toolTip", 1021},
            {"E_IP2", "toolTip", 1022},
            {"E_IP3", "toolTip", 1023},
            {"E_IP4", "toolTip", 1024},
            {"L_Update_Option", "text", 1014},
            {"CB_Update_Options", "toolTip", 1032},
            {"CB_Update_Option_Read_Back", "text", 1018},
            {"CB_Update_Option_Read_Back", "toolTip", 1033},
            {"Btn_Cancel", "text", 1019},
            {"Btn_Update", "text", 1020},
        };
        for (const Text& t : texts) {
            const QObject* control = t.control == nullptr ? static_cast<QObject*>(&d) : rig.find<QWidget>(t.control);
            QVERIFY2(control != nullptr, t.control);
            QCOMPARE(control->property(t.property).toString(), rig.msg(t.message));
        }
        // The buttons' hints name their keys: Execute only by a click or Ctrl+Return.
        QCOMPARE(rig.find<QWidget>("Btn_Cancel")->toolTip(), rig.msg(1034) + " (Esc)");
        QCOMPARE(rig.find<QWidget>("Btn_Update")->toolTip(), rig.msg(1035) + " (Ctrl+Return)");
        QCOMPARE(rig.find<QLabel>("L_SW_Code")->text(), QString("CFG2093"));
        QComboBox* options = rig.find<QComboBox>("CB_Update_Options");
        QCOMPARE(options->count(), 3);
        for (int i = 0; i < 3; ++i) QCOMPARE(options->itemText(i), rig.msg(1015 + i));

        QVERIFY(rig.find<QWidget>("P_IP_Address")->isVisible());
        QVERIFY(rig.find<QWidget>("P_Options")->isVisible());
        QVERIFY(!rig.find<QWidget>("P_Serial")->isVisible());
        QVERIFY(!rig.find<QWidget>("P_Eth_Search")->isVisible());
        // 449 pixels wide and exactly as high as its five shown panels.
        QCOMPARE(d.width(), 449);
        const int panels = rig.find<QWidget>("P_Title")->height() + rig.find<QWidget>("P_IP_Address")->height() +
                           rig.find<QWidget>("P_Options")->height() + rig.find<QWidget>("P_Changes")->height() +
                           rig.find<QWidget>("P_Button")->height();
        QCOMPARE(d.height(), panels);
        QCOMPARE(rig.find<QWidget>("P_Title")->height(), 69);
        QCOMPARE(rig.find<QWidget>("P_Button")->height(), 40);
        d.close();
    }

    // A screen reader names every stop of the dialog, each address field by its part.
    void everyControlHasANameOfItsOwn() {
        BootRig rig;
        rig.dialog->show();
        QCOMPARE(unnamed_controls(rig.dialog.get()), QStringList());
        QCOMPARE(shared_control_names(rig.dialog.get()), QStringList());
        QCOMPARE(rig.ip(1)->accessibleName(), rig.msg(1006) + ", part 1 of 4");
        QCOMPARE(rig.ip(4)->accessibleName(), rig.msg(1006) + ", part 4 of 4");
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->accessibleName(), rig.msg(1014));
        rig.dialog->close();
    }

    void proposesTheLastAddressAndChoices() {
        BootRig rig;
        TFBoot& d = *rig.dialog;
        // First showing: the start values.
        d.show();
        QCOMPARE(rig.ip(1)->text() + "." + rig.ip(2)->text() + "." + rig.ip(3)->text() + "." + rig.ip(4)->text(),
                 QString("192.168.2.205"));
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->currentIndex(), 0);
        QVERIFY(rig.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.ip(1)));
        d.close();

        rig.state.settings.Last_IP = " 10 . 1 . 2 . 3 ";
        rig.state.Update_Option = 2;
        rig.state.Read_Back = false;
        d.show();
        QCOMPARE(rig.ip(1)->text(), QString("10"));
        QCOMPARE(rig.ip(4)->text(), QString("3"));
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->currentIndex(), 2);
        QVERIFY(!rig.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        d.close();

        // An address that does not split: the fields keep what they had.
        rig.set_ip("7", "x", "", "9");
        for (const char* last : {"10.1.2.256", "", "10.1.2"}) {
            rig.state.settings.Last_IP = last;
            d.show();
            QCOMPARE(rig.dialog->typed_address(), std::string("7.x..9"));
            d.close();
        }
    }

    // The warnings of the Data Map reach the user before Execute, counted at each showing.
    void showsHowManyWarningsTheTopicTablesHave() {
        BootRig rig;
        TFBoot& d = *rig.dialog;
        d.show();
        QCOMPARE(d.topic_warnings(), QString());  // a new project has none

        TopicTables tables;
        for (const char* topic : {"s/1", "s/2", "s/3"}) {
            tables.subscribe.append_row(mapped_row(tables.subscribe, topic, "10", "4"));  // the same bytes
        }
        struct Case {
            std::size_t rows;
            QString shown;
        };
        for (const Case& c : {Case{2, QString::fromStdString(rig.state.msg(1209))},
                              Case{3, QString::fromStdString(rig.state.msg(1208)).replace("%1", "3")}}) {
            TopicTables some = tables;
            while (some.subscribe.row_count() > c.rows) some.subscribe.erase_row(some.subscribe.row_count() - 1);
            save_topic_file(rig.state.Topic_File, some);
            d.close();
            d.show();
            QCOMPARE(d.topic_warnings(), c.shown);
        }
        d.close();
    }

    void restoringTheMinimisedDialogKeepsWhatWasTyped() {
        // Only showing the dialog proposes the last address and choices; the window coming
        // back from the task bar must not put the previous device's address back in place of
        // the one just typed.
        BootRig rig;
        TFBoot& d = *rig.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        rig.set_ip("10", "1", "1", "7");
        rig.find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
        rig.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
        const QPoint placed(d.pos() + QPoint(30, 20));
        d.move(placed);
        d.setWindowState(Qt::WindowMinimized);
        d.setWindowState(Qt::WindowNoState);
        QCOMPARE(d.typed_address(), std::string("10.1.1.7"));
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->currentIndex(), 1);
        QVERIFY(!rig.find<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        QCOMPARE(d.pos(), placed);  // where the user put it
        d.close();
    }

    void aDotMovesToTheNextFieldAndIsDiscarded() {
        BootRig rig;
        rig.dialog->show();
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        rig.set_ip("", "", "", "");
        rig.ip(1)->setFocus();
        // Typed as a user types: each key goes to the field that has the focus.
        for (char c : std::string("192.168.2.205.")) QTest::keyClick(QApplication::focusWidget(), c);
        QCOMPARE(rig.ip(1)->text(), QString("192"));
        QCOMPARE(rig.ip(2)->text(), QString("168"));
        QCOMPARE(rig.ip(3)->text(), QString("2"));
        QCOMPARE(rig.ip(4)->text(), QString("205"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(rig.ip(4)));
        // Every other key passes unchanged: digits are not enforced.
        QTest::keyClicks(rig.ip(4), "a ");
        QCOMPARE(rig.ip(4)->text(), QString("205a "));
        rig.dialog->close();
    }

    void anAnsweringDeviceGetsItsJobAndTheUpdaterRuns() {
        BootRig rig;
        rig.install_updater(0);
        rig.dialog->show();
        rig.set_ip("127", "0", "0", "1");
        rig.find<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
        rig.find<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);
        QVERIFY(rig.update_and_wait());

        QCOMPARE(rig.prompter.texts(), QStringList());
        QCOMPARE(rig.script.hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
        QCOMPARE(rig.state.settings.Last_IP, std::string("127.0.0.1"));
        QCOMPARE(rig.state.Update_Option, 2);
        QCOMPARE(rig.state.Read_Back, false);
        UpdateJob expected;
        expected.ip_address = "127.0.0.1";
        expected.option = UpdateOption::Configuration;
        expected.read_back = false;
        expected.master_folder = rig.state.Master_Folder;
        expected.project_folder = rig.state.Project_Folder;
        QCOMPARE(read_bytes(rig.home / "seen.xml"), job_file_text(expected));
        QCOMPARE(rig.dialog->updater_status(), QString("The updater ended with code 0."));
        QVERIFY(rig.dialog->isVisible());  // the user closes it with Btn_Cancel
        QVERIFY(rig.find<QPushButton>("Btn_Update")->isEnabled());
        QTest::mouseClick(rig.find<QPushButton>("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!rig.dialog->isVisible());
        QCOMPARE(rig.dialog->result(), int(QDialog::Rejected));
    }

    void theChangesLineComparesWithTheImagesLastSentAndShowsTheReview() {
        BootRig rig;
        rig.install_updater(0);
        TParGenSettings settings = TParGenSettings::new_project();
        save_pargen_file(rig.state.ParGen_File, settings);
        build_and_save_project_banks(rig.state.Project_Folder);  // as Update Device does first
        rig.dialog->show();
        QCOMPARE(rig.dialog->changes_line(), rig.msg(1504));
        QVERIFY(!rig.find<QPushButton>("Btn_Show_Changes")->isEnabled());
        rig.set_ip("127", "0", "0", "1");
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList());
        // Sent with success: these images are what the device runs now.
        QCOMPARE(read_bytes(sent_images_folder(rig.state.Project_Folder) / "bank2.bin"),
                 read_bytes(rig.state.Project_Folder / "bin" / "bank2.bin"));
        QCOMPARE(rig.dialog->changes_line(), QString("no change"));
        rig.dialog->close();

        settings.set_text("MQTT_Keep_Alive", "30");
        save_pargen_file(rig.state.ParGen_File, settings);
        build_and_save_project_banks(rig.state.Project_Folder);
        rig.dialog->show();
        QCOMPARE(rig.dialog->changes_line(), QString("1 settings and 0 topic rows change"));
        QTest::mouseClick(rig.find<QPushButton>("Btn_Show_Changes"), Qt::LeftButton);
        auto* window = rig.dialog->findChild<QDialog*>("TFUpdateChanges");
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->windowTitle(), rig.msg(1505));
        QCOMPARE(window->findChild<QPlainTextEdit*>("M_Changes")->toPlainText(),
                 QString::fromUtf8("MQTT image (bank 2)\n  Connect_Data.KeepAliveInterval: 0 \u2192 30\n"
                                   "1 settings and 0 topic rows change\n"));
        window->close();
        rig.dialog->close();
    }

    void anAddressWithLeadingZerosIsTheSameAddress() {
        BootRig rig;
        rig.install_updater(0);
        rig.dialog->show();
        rig.set_ip("127", "000", "000", "001");
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList());
        QCOMPARE(rig.script.hosts, (std::vector<std::string>{"127.0.0.1", "127.0.0.1"}));
        QCOMPARE(rig.state.settings.Last_IP, std::string("127.0.0.1"));
        QCOMPARE(rig.dialog->updater_status(), QString("The updater ended with code 0."));
        rig.dialog->close();
    }

    void aFailingUpdaterShowsItsExitCodeAndNoMessage() {
        BootRig rig;
        rig.install_updater(3);
        rig.dialog->show();
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList());
        QCOMPARE(rig.dialog->updater_status(), QString("The updater ended with code 3."));

        // With a log beside it, its last lines and where it is follow the code.
        std::string log;
        for (int i = 1; i <= 12; ++i) log += "step " + std::to_string(i) + "\r\n";
        log += "error: device refused bank 2\r\n\r\n";
        rig.install_updater(4, "printf '" + std::string("%s") + "' '" + log + "' > Ethernet_Update.log");
        QVERIFY(rig.update_and_wait());
        const QStringList lines = rig.dialog->updater_status().split('\n');
        QCOMPARE(lines.size(), 10);
        QCOMPARE(lines[0], QString("The updater ended with code 4."));
        QCOMPARE(lines[1], QString("Last lines of its log %1:")
                               .arg(QString::fromStdString((rig.home.path() / "Ethernet_Update.log").string())));
        QCOMPARE(lines[2], QString("step 6"));
        QCOMPARE(lines[9], QString("error: device refused bank 2"));
        rig.dialog->close();
    }

    void aLongUpdaterKeepsTheWindowsPaintedAndIsLeftRunning() {
        BootRig rig;
        rig.install_updater(0, BootRig::kUntilGo);
        UpdateServices services;
        services.make_echo_client = [&rig] { return std::make_unique<ScriptedEcho>(rig.script); };
        services.updater_limit_ms = 400;
        rig.dialog->set_services(services);
        rig.dialog->show();

        // While the updater runs, timers still fire (the windows keep painting) and a small
        // window says what is going on; the update dialog takes no input.
        QString progress_text;
        bool buttons_enabled = true;
        // Looked at from a timer, which fires only if the event loop runs while the window is up.
        ProgressWatch watch([&](QWidget* progress) {
            QTimer::singleShot(0, progress, [&, progress] {
                progress_text = progress->findChild<QLabel*>("L_Updater_Running")->text();
                buttons_enabled = rig.find<QPushButton>("Btn_Cancel")->isEnabled();
            });
        });
        QVERIFY(rig.update_and_wait());
        QVERIFY2(progress_text.startsWith("The updater is running: 0 s"), qPrintable(progress_text));
        QVERIFY(!buttons_enabled);
        QCOMPARE(rig.dialog->updater_status(), QString("The updater is still running after 0.4 s."));
        QCOMPARE(rig.prompter.texts(), QStringList());
        QVERIFY(!fs::exists(rig.home / "seen.xml"));
        // Not terminated: it finishes its work later.
        write_bytes(rig.home / "go", "");
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(rig.home / "seen.xml"), 20000);
        rig.dialog->close();
    }

    void aSilentDeviceIsNotFoundAndNothingIsWritten() {
        BootRig rig(false);
        rig.install_updater(0);
        rig.script.outcomes = {silence()};
        rig.script.takes_ms = 400;
        rig.dialog->show();
        rig.set_ip("10", "9", "8", "7");
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList{rig.msg(1036)});
        QCOMPARE(rig.prompter.shown()[0].kind, QtRecordingPrompter::Kind::Warning);
        QCOMPARE(int(rig.script.hosts.size()), 13);  // five seconds of requests
        QCOMPARE(rig.dialog->ping_res, kPingNotAnswered);
        QVERIFY(!fs::exists(rig.home / "Ethernet_Update.xml"));
        QCOMPARE(rig.state.settings.Last_IP, std::string("192.168.2.205"));
        QVERIFY(rig.dialog->updater_status().isEmpty());
        rig.dialog->close();
    }

    void anUnusableAddressOrNoPermissionIsAnError_data() {
        QTest::addColumn<QString>("reason");
        QTest::newRow("not permitted") << "ICMP echo is not permitted for this program";
        QTest::newRow("no route") << "the echo request to 192.0.2.7 cannot be sent: Network is unreachable";
    }
    void anUnusableAddressOrNoPermissionIsAnError() {
        QFETCH(QString, reason);
        BootRig rig(false);
        const bool refused = reason.startsWith("ICMP");
        const MessageRef why = refused ? MessageRef{echo_message::kNotPermitted, {}}
                                       : MessageRef{echo_message::kCannotSend, {"192.0.2.7", "Network is unreachable"}};
        rig.script.outcomes = {{refused ? S::NotPermitted : S::Failed, 0, why}};
        rig.dialog->show();
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList{rig.msg(1037) + "\n" + QString::fromStdString(why.english())});
        QVERIFY(rig.prompter.texts()[0].contains(reason));
        QCOMPARE(rig.prompter.shown()[0].kind, QtRecordingPrompter::Kind::Error);
        QCOMPARE(int(rig.script.hosts.size()), 1);
        QVERIFY(!fs::exists(rig.home / "Ethernet_Update.xml"));
        rig.dialog->close();
    }

    void lettersInTheFieldsAreRefusedBeforeAnythingIsSent() {
        // The system's echo client: the address is refused before any packet leaves.
        BootRig rig;
        UpdateServices services;
        services.make_echo_client = make_system_echo_client;
        rig.dialog->set_services(services);
        rig.dialog->show();
        rig.set_ip("a", "b", "c", "d");
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.texts(), QStringList{rig.msg(1037) + "\n\"a.b.c.d\" is not an IPv4 address"});
        QCOMPARE(rig.dialog->ping_res, kPingNoOutcome);
        rig.dialog->close();
    }

    // The dialog opens on the remembered address: Return in a field or on Execute starts
    // nothing; no button is the default.
    void returnNeverStartsAnUpdate() {
        BootRig rig;
        rig.dialog->show();
        rig.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(rig.dialog.get()));
        rig.set_ip("127", "0", "0", "1");
        auto* execute = rig.find<QPushButton>("Btn_Update");
        QVERIFY(!execute->isDefault());
        for (QWidget* focus : {static_cast<QWidget*>(rig.ip(1)), static_cast<QWidget*>(execute)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
            QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
            QVERIFY(!rig.dialog->busy());
            QCOMPARE(rig.dialog->ping_res, kPingNoOutcome);
            QVERIFY(rig.dialog->isVisible());
        }
        QVERIFY(!execute->isDefault());
        QVERIFY(rig.prompter.texts().isEmpty());
        rig.dialog->close();
    }

    void theButtonsAndFieldsAreDisabledWhileTheCheckRuns() {
        BootRig rig(false);
        rig.script.outcomes = {silence(), silence(), reply(), reply()};
        rig.script.takes_ms = 400;
        rig.script.hold = true;
        rig.install_updater(0);
        rig.dialog->show();
        rig.click_update();
        // The click handler has returned; the first request waits on the worker.
        QTRY_COMPARE(rig.script.waiting.load(), 1);
        // The locked dialog says why it is locked.
        QCOMPARE(rig.dialog->updater_status(),
                 QString("Checking whether the device at 192.168.2.205 answers (up to 5 s)..."));
        QVERIFY(rig.dialog->busy());
        QVERIFY(!rig.find<QPushButton>("Btn_Update")->isEnabled());
        QVERIFY(!rig.find<QPushButton>("Btn_Cancel")->isEnabled());
        // What was checked is what the job gets: the address and choices cannot change.
        QVERIFY(!rig.ip(1)->isEnabled());
        QVERIFY(!rig.find<QComboBox>("CB_Update_Options")->isEnabled());
        // A second click, Escape and the close box change nothing.
        rig.dialog->Btn_UpdateClick();
        QTest::keyClick(rig.dialog.get(), Qt::Key_Escape);
        rig.dialog->close();
        QVERIFY(rig.dialog->isVisible());
        rig.script.hold = false;
        QTRY_VERIFY_WITH_TIMEOUT(!rig.dialog->busy(), 30000);
        QCOMPARE(int(rig.script.sent()), 4);  // one check only
        QVERIFY(rig.ip(1)->isEnabled());
        QVERIFY(rig.find<QPushButton>("Btn_Update")->isEnabled());
        QVERIFY(rig.find<QPushButton>("Btn_Cancel")->isEnabled());
        rig.dialog->close();
        QVERIFY(!rig.dialog->isVisible());
    }

    void aClickWaitingForTheUpdatersEndStartsNoSecondUpdate() {
        // While the updater runs the platform holds user input back and hands it over once
        // the wait is over: a click on "Execute Update Firmware" made meanwhile arrives after
        // the updater has ended. Here it is posted as the updater ends (when its progress
        // window goes); it must meet a dialog that is still locked, not a second update.
        BootRig rig;
        rig.install_updater(0, "sleep 0.3");
        rig.dialog->show();
        QPushButton* update = rig.find<QPushButton>("Btn_Update");
        bool posted = false;
        ProgressWatch watch([&](QWidget* progress) {
            QObject::connect(progress, &QObject::destroyed, [&] {
                const QPointF at = QRectF(update->rect()).center();
                for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    QCoreApplication::postEvent(update, new QMouseEvent(type, at, update->mapToGlobal(at),
                                                                        Qt::LeftButton, Qt::LeftButton,
                                                                        Qt::NoModifier));
                }
                posted = true;
            });
        });
        QVERIFY(rig.update_and_wait());
        QVERIFY(posted);
        QCOMPARE(int(rig.script.hosts.size()), 2);  // one check, one update
        QCOMPARE(rig.prompter.texts(), QStringList());
        QCOMPARE(rig.dialog->updater_status(), QString("The updater ended with code 0."));
        QVERIFY(update->isEnabled());
        rig.dialog->close();
    }

    void aJobFileThatCannotBeWrittenStopsTheUpdate() {
        BootRig rig;
        rig.install_updater(0);
        fs::create_directories(rig.home / "Ethernet_Update.xml" / "in the way");
        rig.dialog->show();
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.errors().size(), 1);
        QVERIFY2(rig.prompter.errors()[0].contains("Ethernet_Update.xml"), qPrintable(rig.prompter.errors()[0]));
        QVERIFY(!fs::exists(rig.home / "seen.xml"));
        QVERIFY(rig.dialog->updater_status().isEmpty());
        rig.dialog->close();
    }

    void aProjectFolderTheJobCannotNameIsShownAndNothingIsWritten() {
        BootRig rig;
        rig.install_updater(0);
        rig.state.Project_Folder = rig.state.Project_Folder.parent_path() / "Line\x01";
        rig.dialog->show();
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.errors().size(), 1);
        const QString folder = QString::fromStdString(path_to_utf8(rig.state.Project_Folder.parent_path())) + "/Line\\x01";
        QCOMPARE(rig.prompter.errors()[0], rig.msg(kUnwritableJobFolderMessage).replace("%1", folder));
        QVERIFY(!fs::exists(rig.home / "Ethernet_Update.xml"));
        QVERIFY(!fs::exists(rig.home / "seen.xml"));
        rig.dialog->close();
    }

    void aMissingUpdaterIsReported() {
        BootRig rig;
        rig.dialog->show();
        QVERIFY(rig.update_and_wait());
        QCOMPARE(rig.prompter.errors().size(), 1);
        QVERIFY(rig.prompter.errors()[0].startsWith("The updater could not be started: "));
        QCOMPARE(rig.dialog->updater_status(), rig.prompter.errors()[0]);
        QVERIFY(fs::exists(rig.home / "Ethernet_Update.xml"));
        rig.dialog->close();
    }

    void setLangFollowsTheMessageTable() {
        BootRig rig;
        rig.dialog->show();
        rig.find<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
        rig.state.messages.apply_language_text("STR1017 =Nur Konfiguration\nSTR1020 =Aktualisieren & los\n");
        rig.dialog->Set_Lang();
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->itemText(2), QString("Nur Konfiguration"));
        QCOMPARE(rig.find<QComboBox>("CB_Update_Options")->currentIndex(), 0);
        QCOMPARE(rig.find<QPushButton>("Btn_Update")->text(), QString("Aktualisieren && los"));
        rig.dialog->close();
    }
};

QTEST_MAIN(BootDialogTest)
#include "boot_dialog_test.moc"
