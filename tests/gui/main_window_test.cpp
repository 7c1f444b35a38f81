// The main window on a fresh program folder: start-up states, the step buttons with and
// without a project, languages, links, the update timer and saving the settings at close.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/gui/new_project_dialog.h"
#include "app/gui/open_conf_dialog.h"
#include "app/project_store.h"
#include "app/settings_file.h"
#include "common/file_messages.h"
#include "common/project_error.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "support/settings_text.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

// Returns the text of the QLabel child with this object name; the result of child<QLabel> is used
// without a null check, so callers pass only names the window is expected to have.
QString label_text(const QWidget& w, const char* name) { return child<QLabel>(&w, name)->text(); }

// Which step actions ran, for the dispatch tests.
struct ActionLog {
    // Tags of the actions in the order the window invoked them; tests compare the whole list, so
    // both order and repeats matter.
    QStringList ran;
    // The value show_options hands back to the window; false stands for a cancelled options dialog
    // and true for a confirmed one, after which the window saves the settings and reapplies the
    // update timer.
    bool options_result = false;

    // Builds a StepActions in which every callback appends its own tag to ran; the lambdas capture
    // this, so the ActionLog must stay alive as long as the window may call them, which each test
    // ensures by keeping it on the stack until close.
    StepActions actions() {
        StepActions a;
        a.show_about = [this] { ran << "about"; };
        // The only callback with a result, so the window can tell a confirmed options dialog from
        // a cancelled one.
        a.show_options = [this] {
            ran << "options";
            return options_result;
        };
        a.show_par_gen = [this] { ran << "par_gen"; };
        a.show_topic_editor = [this] { ran << "topic_editor"; };
        a.update_device = [this] { ran << "update_device"; };
        a.check_version = [this] { ran << "check_version"; };
        return a;
    }
};

}  // namespace

// Each slot constructs its own AppRig and starts its own window, and every slot closes that window
// before it returns so the check in cleanup holds.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after every test function; pending modal handlers are cancelled before the
    // check that no top-level window was left open.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // A start with no settings file: the program folders are created, the no-project texts are
    // shown, the update timer stays idle, defaults are filled in and nothing is prompted.
    void firstStartInAnEmptyFolder() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // The folder name is the failure message, so a report names the folder that is missing.
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
            QVERIFY2(fs::is_directory(rig.home / folder), folder);
        }
        // Compared exactly, including the trailing space of the message text.
        QCOMPARE(label_text(w, "L_Name_Conf"), QString("None Configuration Opened "));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"),
                 QString("Use Step1 to open or create new configuration"));
        // Without a settings file the timer is not started; updateTimerRunsOnlyWithBothOptions
        // shows it needs both internet options switched on.
        QVERIFY(!child<QTimer>(&w, "Timer_Update")->isActive());
        QCOMPARE(rig.state.settings.Current_Language, std::string("English"));
        QCOMPARE(rig.state.settings.Last_IP, std::string("192.168.2.205"));
        QCOMPARE(w.windowTitle(), QString("Corvane - Configurator CFG2093 - EtherNet/IP / MQTT "));
        QCOMPARE(label_text(w, "L_SW_Code"), QString("CFG2093"));
        QCOMPARE(label_text(w, "L_SW_Desc"), QString("EtherNet/IP / MQTT - Converter"));
        QVERIFY(!child<QLabel>(&w, "LL_Update")->isVisible());
        QVERIFY(rig.prompter.shown().empty());
        w.close();
    }

    // The window keeps its fixed size; in English its layouts put every control where the
    // user guide and its screenshot scripts expect it, give or take a few pixels.
    void windowHasTheFixedLayout() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // Waiting until the window is exposed lets the layouts settle before any geometry is read.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(694, 396));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(w.windowFlags() & Qt::WindowMinimizeButtonHint));
        struct Place {
            const char* name;
            QRect rect;  // width or height 0: not checked
        } places[] = {
            {"L_SW_Code", {16, 8, 0, 0}},          {"L_SW_Desc", {16, 42, 0, 0}},
            {"Shape2", {80, 70, 348, 36}},         {"L_Name_Conf", {87, 75, 0, 0}},
            {"L_Name_Conf_L2", {87, 88, 0, 0}},    {"Btn_Info", {516, 8, 50, 50}},
            {"Btn_Opz", {574, 8, 50, 50}},         {"Btn_Close", {632, 8, 50, 50}},
            {"Btn_New", {80, 112, 170, 36}},       {"Btn_Open", {258, 112, 170, 36}},
            {"Btn_Prm_Gen", {80, 156, 170, 36}},   {"Btn_MQTT_Set_Topic", {80, 200, 170, 36}},
            {"Btn_CreateBin", {80, 244, 170, 36}}, {"Shape1", {10, 295, 674, 1}},
        };
        // Allowed difference in pixels per coordinate: an expected x of 80 accepts 76 to 84, so 83
        // passes and 85 fails.
        constexpr int kSlack = 4;
        // kSlack is constexpr, so this captureless lambda can still read it.
        const auto near = [](int actual, int expected) { return std::abs(actual - expected) <= kSlack; };
        for (const Place& p : places) {
            QWidget* c = child<QWidget>(&w, p.name);
            QVERIFY2(c != nullptr, p.name);
            // Position mapped into window coordinates instead of taken from geometry(), because a
            // control may sit inside nested layouts or frames.
            const QRect g(c->mapTo(&w, QPoint(0, 0)), c->size());
            // Failure text carries the actual position and size, so a mismatch shows where the
            // control really is.
            const QString where = QStringLiteral("%1 at %2,%3 %4x%5").arg(p.name).arg(g.x()).arg(g.y())
                                      .arg(g.width()).arg(g.height());
            QVERIFY2(near(g.x(), p.rect.x()) && near(g.y(), p.rect.y()), qPrintable(where));
            // A zero width in the table checks the position only, which suits labels whose size
            // follows their text.
            if (p.rect.width() > 0) {
                QVERIFY2(near(g.width(), p.rect.width()) && near(g.height(), p.rect.height()), qPrintable(where));
            }
        }
        // Each step label sits in its button's row, left of it; the maker's link is on step 4's
        // row at the right edge.
        const char* const rows[][2] = {{"L_Begin", "Shape2"},
                                       {"L_Step_1", "Btn_New"},
                                       {"L_Step_2", "Btn_Prm_Gen"},
                                       {"L_Step_3", "Btn_MQTT_Set_Topic"},
                                       {"L_Step_4", "Btn_CreateBin"},
                                       {"L_Corvane", "Btn_CreateBin"}};
        for (const auto& [label_name, row_name] : rows) {
            // Both rectangles come from geometry(), which is relative to the parent, so this
            // comparison holds only while a label and its row widget share a parent.
            const QRect label = child<QWidget>(&w, label_name)->geometry();
            const QRect row = child<QWidget>(&w, row_name)->geometry();
            // The label's vertical centre must fall between the row widget's top and bottom.
            QVERIFY2(label.center().y() >= row.top() && label.center().y() <= row.bottom(), label_name);
            // A label either starts at the left margin of 16 or lies wholly right of its row
            // widget; the second case is the maker's link beside Btn_CreateBin.
            QVERIFY2(label.left() == 16 || label.left() > row.right(), label_name);
        }
        // 684 is the window width of 694 minus a 10 pixel margin, the same right edge as Shape1
        // (10 + 674).
        QVERIFY(child<QWidget>(&w, "L_Corvane")->geometry().right() <= 684);
        // Steps 5 to 8 and the update link exist in the window but stay hidden at start.
        for (const char* hidden : {"L_Step_5", "L_Step_6", "L_Step_7", "L_Step_8", "LL_Update"}) {
            QVERIFY2(!child<QWidget>(&w, hidden)->isVisible(), hidden);
        }
        // 60000 ms, so the version check runs once a minute while the timer is active.
        QCOMPARE(child<QTimer>(&w, "Timer_Update")->interval(), 60000);
        w.close();
    }

    void textsAndHintsComeFromTheMessageTable() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        QCOMPARE(label_text(w, "L_Begin"), QString("Begin"));
        QCOMPARE(label_text(w, "L_Step_1"), QString("Step 1"));
        QCOMPARE(label_text(w, "L_Step_4"), QString("Step 4"));
        // Each hint ends with the keys that press its button; the captions stay the table's.
        struct Button {
            const char* name;
            int caption;  // -1: icon button without caption
            int hint;
            const char* keys;
        } buttons[] = {{"Btn_New", 15, 22, "Ctrl+N"},      {"Btn_Open", 16, 23, "Ctrl+O"},
                       {"Btn_Prm_Gen", 20, 24, "Ctrl+2"},  {"Btn_MQTT_Set_Topic", 21, 25, "Ctrl+3"},
                       {"Btn_CreateBin", 17, 26, "Ctrl+4"}, {"Btn_Info", -1, 12, "F1"},
                       {"Btn_Opz", -1, 13, "Ctrl+,"},      {"Btn_Close", -1, 14, "Ctrl+Q"}};
        for (const Button& b : buttons) {
            auto* button = child<QAbstractButton>(&w, b.name);
            QVERIFY2(button != nullptr, b.name);
            // Icon buttons carry -1 and skip the caption check; the hint and shortcut checks still
            // apply to them.
            if (b.caption >= 0) QCOMPARE(button->text(), rig.msg(b.caption));
            // For Btn_New the expected hint is message 22 followed by " (Ctrl+N)".
            QCOMPARE(button->toolTip(), rig.msg(b.hint) + " (" + b.keys + ")");
            // The same key text parsed as a QKeySequence must equal the real shortcut, so the hint
            // cannot drift from the binding.
            QCOMPARE(button->shortcut(), QKeySequence(QString::fromLatin1(b.keys)));
        }
        // Message 17 spelled out, as a cross-check that rig.msg returns the English table.
        QCOMPARE(child<QPushButton>(&w, "Btn_CreateBin")->text(), QString("Update Device UDP"));
        QCOMPARE(child<QToolButton>(&w, "Btn_Close")->toolTip(), QString("Close Configurator (Ctrl+Q)"));
        w.close();
    }

    // Settings name a project that has no folder: the window starts with no project, drops the
    // name from the state and writes it cleared at close, with nothing prompted.
    void settingsNamingADeletedProjectLeaveNoneActiveAndForgetIt() {
        AppRig rig;
        // The arguments of settings_xml are project name, language, and the internet and update
        // options, as the other calls use them.
        testing::write_bytes(rig.home / "Tessera.xml", settings_xml("Gone", "English", "0", "0"));
        TFTesseraFirmWare& w = rig.start();
        // Messages 9 and 10 are the no-project texts that firstStartInAnEmptyFolder checks in
        // English.
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), rig.msg(10));
        QCOMPARE(rig.state.settings.Project_Name, std::string());
        // close must return true, and closing is what rewrites the settings file.
        QVERIFY(w.close());
        QCOMPARE(read_settings_file(rig.home / "Tessera.xml").Project_Name, std::string());
        // Last_IP still holds the value from the written XML, so the other settings survive the
        // rewrite.
        QCOMPARE(read_settings_file(rig.home / "Tessera.xml").Last_IP, std::string("10.0.0.9"));
        QVERIFY(rig.prompter.shown().empty());
    }

    void restoredProjectShowsItsName() {
        AppRig rig;
        // A project whose name the settings carry, so start restores it as the active one.
        rig.make_last_project("Line 1");
        TFTesseraFirmWare& w = rig.start();
        QCOMPARE(label_text(w, "L_Name_Conf"), QString("Opened Configuration of the Converter : "));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("Line 1"));
        w.close();
    }

    // Option values are strings because they are written into the settings XML; only the row with
    // both set to "1" expects a running timer.
    void updateTimerRunsOnlyWithBothOptions_data() {
        QTest::addColumn<QString>("internet");
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("active");
        QTest::newRow("both") << "1" << "1" << true;
        QTest::newRow("internet only") << "1" << "0" << false;
        QTest::newRow("update only") << "0" << "1" << false;
        QTest::newRow("neither") << "0" << "0" << false;
    }

    void updateTimerRunsOnlyWithBothOptions() {
        QFETCH(QString, internet);
        QFETCH(QString, update);
        QFETCH(bool, active);
        AppRig rig;
        // toLatin1 returns a temporary QByteArray whose constData stays valid only until this full
        // expression ends, which is enough for write_bytes.
        testing::write_bytes(rig.home / "Tessera.xml",
                             settings_xml("", "English", internet.toLatin1().constData(),
                                          update.toLatin1().constData()));
        TFTesseraFirmWare& w = rig.start();
        QCOMPARE(child<QTimer>(&w, "Timer_Update")->isActive(), active);
        w.close();
    }

    // Without a project, steps 2 to 4 each show message 18, run no action and leave the folder
    // tree, the project state and the name label as they were.
    void stepsTwoToFourWithoutAProjectShowOnlyMessage18() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        ActionLog log;
        w.set_step_actions(log.actions());
        // Snapshot of the program folder, compared afterwards to prove nothing was written.
        const auto before = rig.home.tree();
        for (const char* name : {"Btn_Prm_Gen", "Btn_MQTT_Set_Topic", "Btn_CreateBin"}) {
            QTest::mouseClick(child<QPushButton>(&w, name), Qt::LeftButton);
        }
        // One error per click: three clicks give three identical errors.
        QCOMPARE(rig.prompter.errors(), QStringList({"Error! Project not Valid", "Error! Project not Valid",
                                                     "Error! Project not Valid"}));
        // shown() counts every prompt, so this also proves no prompt other than those three errors
        // appeared.
        QCOMPARE(rig.prompter.shown().size(), std::size_t{3});
        // No action ran, so the project check comes before the dispatch.
        QVERIFY(log.ran.isEmpty());
        QCOMPARE(rig.home.tree(), before);
        QVERIFY(!rig.state.project_active());
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        w.close();
    }

    void stepsTwoToFourWithAProjectRunTheirActions() {
        AppRig rig;
        rig.make_last_project("P");
        TFTesseraFirmWare& w = rig.start();
        ActionLog log;
        w.set_step_actions(log.actions());
        for (const char* name : {"Btn_Prm_Gen", "Btn_MQTT_Set_Topic", "Btn_CreateBin"}) {
            QTest::mouseClick(child<QPushButton>(&w, name), Qt::LeftButton);
        }
        // With a project each button runs only its own action, in click order.
        QCOMPARE(log.ran, QStringList({"par_gen", "topic_editor", "update_device"}));
        QVERIFY(rig.prompter.shown().empty());
        w.close();
    }

    void unsetActionsDoNothing() {
        AppRig rig;
        rig.make_last_project("P");
        TFTesseraFirmWare& w = rig.start();
        // An empty StepActions leaves every callback unset; clicking, Options included, must then
        // prompt nothing, write nothing and keep the window open.
        w.set_step_actions({});
        const auto before = rig.home.tree();
        for (const char* name : {"Btn_Info", "Btn_Opz", "Btn_Prm_Gen", "Btn_MQTT_Set_Topic", "Btn_CreateBin"}) {
            QTest::mouseClick(child<QAbstractButton>(&w, name), Qt::LeftButton);
        }
        QVERIFY(rig.prompter.shown().empty());
        QCOMPARE(rig.home.tree(), before);
        QVERIFY(w.isVisible());
        w.close();
    }

    void anActionThatFailsIsReportedAndTheWindowCarriesOn() {
        AppRig rig;
        rig.make_last_project("P");
        TFTesseraFirmWare& w = rig.start();
        StepActions a;
        // A ProjectError thrown from an action is caught by the window and shown as an error, the
        // window stays open and the project stays active.
        a.update_device = [] {
            throw ProjectError(MessageText(file_message::kCannotWrite, {"bin/bank1.bin", "disk full"}));
        };
        w.set_step_actions(a);
        QTest::mouseClick(child<QPushButton>(&w, "Btn_CreateBin"), Qt::LeftButton);
        // The two arguments of kCannotWrite fill the file name and the reason into the message
        // text.
        QCOMPARE(rig.prompter.errors(), QStringList{"Cannot write the file \"bin/bank1.bin\": disk full"});
        QVERIFY(w.isVisible());
        QVERIFY(rig.state.project_active());
        w.close();
    }

    void informationAndOptionsWorkWithoutAProject() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        ActionLog log;
        w.set_step_actions(log.actions());
        // Info runs its action even with no project; the checks at 293 and 294 show it and show
        // that no error was prompted.
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Info"), Qt::LeftButton);
        // Options cancelled: nothing saved.
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        // options_result is still false, so the cancelled dialog left no settings file.
        QVERIFY(!fs::exists(rig.home / "Tessera.xml"));
        // Options confirmed after switching both internet options on: saved, timer runs.
        log.options_result = true;
        // The options are set on the shared state before the click, standing in for what a
        // confirmed dialog would change, because the ActionLog callback changes nothing itself.
        rig.state.settings.Opt_Internet = true;
        rig.state.settings.Opt_Update = true;
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QCOMPARE(log.ran, QStringList({"about", "options", "options"}));
        QVERIFY(rig.prompter.shown().empty());
        // The settings file now exists and holds the new update option.
        QVERIFY(read_settings_file(rig.home / "Tessera.xml").Opt_Update);
        QVERIFY(child<QTimer>(&w, "Timer_Update")->isActive());
        // And off again.
        rig.state.settings.Opt_Update = false;
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(!child<QTimer>(&w, "Timer_Update")->isActive());
        w.close();
    }

    void timerTickRunsTheVersionCheck() {
        AppRig rig;
        testing::write_bytes(rig.home / "Tessera.xml", settings_xml("", "English", "1", "1"));
        TFTesseraFirmWare& w = rig.start();
        ActionLog log;
        w.set_step_actions(log.actions());
        auto* timer = child<QTimer>(&w, "Timer_Update");
        QVERIFY(timer->isActive());
        // Emits the timer's timeout signal directly, so the test need not wait the one-minute
        // interval.
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QCOMPARE(log.ran, QStringList{"check_version"});
        w.close();
    }

    void newAndOpenWorkWithoutAProjectAndCancelChangesNothing() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        const auto before = rig.home.tree();
        // when_modal yields something that reads true once its handler has run, so the check at
        // 325 also proves a modal dialog opened.
        auto cancelled = when_modal([](QWidget* d) {
            QTest::mouseClick(child<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&w, "Btn_New"), Qt::LeftButton);
        QVERIFY(*cancelled);
        cancelled = when_modal([](QWidget* d) {
            // The Open button must bring up the dialog named TFOpenConf; Escape cancels it.
            QCOMPARE(d->objectName(), QString("TFOpenConf"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::mouseClick(child<QPushButton>(&w, "Btn_Open"), Qt::LeftButton);
        QVERIFY(*cancelled);
        QVERIFY(rig.prompter.shown().empty());
        // Both cancelled dialogs leave the folder tree, the project state and the label unchanged.
        QCOMPARE(rig.home.tree(), before);
        QVERIFY(!rig.state.project_active());
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        w.close();
    }

    void closeButtonSavesTheStateAndClosesTheWindow() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // create_new_project returns 0 when it succeeds.
        QVERIFY(create_new_project(rig.state, "Line 1") == 0);
        // Changed after start, so the saved file proves the close writes the current state and not
        // the state read at start.
        rig.state.settings.Last_IP = "10.1.1.1";
        // The close button both saves and hides the window.
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Close"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        const Settings saved = read_settings_file(rig.home / "Tessera.xml");
        QCOMPARE(saved.Project_Name, std::string("Line 1"));
        QCOMPARE(saved.Last_IP, std::string("10.1.1.1"));
        QCOMPARE(saved.Current_Language, std::string("English"));
    }

    void settingsThatCannotBeWrittenAreReportedOnceAndTheWindowStillCloses() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // A folder in the file's place cannot be replaced by a file, not even by root.
        fs::create_directory(rig.home / "Tessera.xml");
        // Even when the settings file cannot be written, close returns true and the window hides.
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        // Exactly one prompt, and its error names the settings file.
        QCOMPARE(rig.prompter.shown().size(), std::size_t{1});
        QVERIFY(rig.prompter.errors().value(0).contains("Tessera.xml"));
    }

    void readOnlyProgramFolderIsReportedOnceAndTheWindowStillCloses() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // Removes every write bit from the program folder so the settings file cannot be created
        // there.
        fs::permissions(rig.home.path(), fs::perms::owner_write | fs::perms::group_write |
                                             fs::perms::others_write, fs::perm_options::remove);
        // Checked before closing, because root can still write; the result decides the skip at
        // 372.
        const bool writable = ::access(rig.home.path().c_str(), W_OK) == 0;
        QVERIFY(w.close());
        // Write access is given back before any assertion that could end the test early, so the
        // folder can still be cleaned up.
        fs::permissions(rig.home.path(), fs::perms::owner_all, fs::perm_options::add);
        QVERIFY(!w.isVisible());
        // The skip comes after close, so the window is already hidden when cleanup checks for open
        // windows.
        if (writable) QSKIP("the program folder stays writable for this user (root)");
        QCOMPARE(rig.prompter.shown().size(), std::size_t{1});
        QVERIFY(rig.prompter.errors().value(0).contains("Tessera.xml"));
        QVERIFY(!fs::exists(rig.home / "Tessera.xml"));
    }

    void languageFileTextsReachTheMainWindow() {
        AppRig rig;
        // Language entries use STRnnnn keys for message numbers, one per line ended by CR LF; the
        // settings below choose this file by its name.
        testing::write_bytes(rig.home / "LANGUAGE" / "Deutsch.lng",
                             "STR0000 = Anfang\r\nSTR0015 = Neue Konfiguration\r\n"
                             "STR0009 = \xB6Keine Konfiguration \xB6\r\nSTR0022 = Neue anlegen\r\n"
                             "STR0016 = \xD6" "ffnen & Laden\r\nSTR0018 = Fehler!\r\n");
        testing::write_bytes(rig.home / "Tessera.xml", settings_xml("", "Deutsch", "0", "0"));
        TFTesseraFirmWare& w = rig.start();
        QCOMPARE(label_text(w, "L_Begin"), QString("Anfang"));
        // The expected label keeps only the words of STR0009 and its trailing space.
        QCOMPARE(label_text(w, "L_Name_Conf"), QString("Keine Konfiguration "));
        QCOMPARE(child<QPushButton>(&w, "Btn_New")->text(), QString("Neue Konfiguration"));
        QCOMPARE(child<QPushButton>(&w, "Btn_New")->toolTip(), QString("Neue anlegen (Ctrl+N)"));
        // "&" is shown as itself, not taken as a keyboard mnemonic.
        QCOMPARE(child<QPushButton>(&w, "Btn_Open")->text(), QString::fromUtf8("\xC3\x96" "ffnen && Laden"));
        QTest::mouseClick(child<QPushButton>(&w, "Btn_Prm_Gen"), Qt::LeftButton);
        // STR0018 supplies the no-project error, the same message 18 the English test shows.
        QCOMPARE(rig.prompter.errors(), QStringList{"Fehler!"});
        // The caption, product code and description never come from the table.
        QCOMPARE(w.windowTitle(), QString("Corvane - Configurator CFG2093 - EtherNet/IP / MQTT "));
        w.close();
    }

    void changeLanguageReappliesTheWindowAndBothDialogs() {
        AppRig rig;
        testing::write_bytes(rig.home / "LANGUAGE" / "Italiano.lng",
                             "STR0001 = Passo 1\r\nSTR0010 = Usa il passo 1\r\n"
                             "STR0100 = Nuova\r\nSTR0102 = Nome\r\nSTR0200 = Apri\r\nSTR0205 = Scegli\r\n");
        TFTesseraFirmWare& w = rig.start();
        QStringList order;
        // Registers a callback that Change_Language must also run, besides reapplying the window
        // and both dialogs.
        w.add_set_lang([&] { order << "later dialog"; });
        std::string language = "Italiano";
        // The table is loaded into the shared messages first; Change_Language only reapplies what
        // is loaded, so the call order matters.
        Load_Language(rig.state.messages, rig.state.Language_Folder, language);
        w.Change_Language();
        QCOMPARE(label_text(w, "L_Step_1"), QString("Passo 1"));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("Usa il passo 1"));
        QCOMPARE(w.new_project_dialog()->windowTitle(), QString("Nuova"));
        QCOMPARE(child<QLabel>(w.new_project_dialog(), "Label1")->text(), QString("Nome"));
        QCOMPARE(w.open_conf_dialog()->windowTitle(), QString("Apri"));
        QCOMPARE(child<QWidget>(w.open_conf_dialog(), "ListBox1")->toolTip(), QString("Scegli"));
        // The registered callback ran exactly once.
        QCOMPARE(order, QStringList{"later dialog"});
        w.close();
    }

    void makerLinkOpensTheHomePage() {
        // The maker URL comes from this environment variable for the test, and UrlRecorder
        // captures each URL the window asks to open.
        ScopedEnv maker("TESSERA_MAKER_URL", "http://127.0.0.1:9/");
        UrlRecorder opened;
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // The label shows only the host and port of that URL.
        QCOMPARE(label_text(w, "L_Corvane"), QString("127.0.0.1:9"));
        QTest::mouseClick(child<QLabel>(&w, "L_Corvane"), Qt::LeftButton);
        // The click opens the home page path under the maker URL, with the software code shown in
        // L_SW_Code as the query value.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl("http://127.0.0.1:9/HOME/default.asp?frompg=CFG2093")});
        // From the keyboard too.
        child<QLabel>(&w, "L_Corvane")->setFocus();
        QTest::keyClick(child<QLabel>(&w, "L_Corvane"), Qt::Key_Return);
        // Return on the focused link opens it a second time.
        QCOMPARE(opened.urls.size(), 2);
        w.close();
    }

    void updateLinkShowsAndOpensItsTarget() {
        UrlRecorder opened;
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // Both the link text and the target contain characters that are special in rich text.
        w.show_update_link("New <b>Version</b>", "http://127.0.0.1:9/download?a=1&b=2");
        auto* link = child<QLabel>(&w, "LL_Update");
        QVERIFY(link->isVisible());
        // The text is escaped, so its tags show literally instead of being rendered.
        QVERIFY(link->text().contains("New &lt;b&gt;Version&lt;/b&gt;"));
        // The & in the target is written as &amp; inside the href attribute.
        QVERIFY(link->text().contains("href=\"http://127.0.0.1:9/download?a=1&amp;b=2\""));
        // Called directly with the raw target, as the label's link signal would pass it; the
        // recorder gets it unchanged.
        w.LL_UpdateLinkClick("http://127.0.0.1:9/download?a=1&b=2");
        QCOMPARE(opened.urls, QList<QUrl>{QUrl("http://127.0.0.1:9/download?a=1&b=2")});
        w.close();
    }

    // The keyboard alone: each step's keys, Return on the button with the focus, a visible
    // focus on the maker's link, a name for every stop, and Ctrl+Q closes.
    void keysPressTheStepsAndReturnPressesTheFocusedButton() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        ActionLog log;
        w.set_step_actions(log.actions());
        // The window must be shown and active for its shortcuts to receive the key presses.
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // QTRY_ variants below poll while processing events, since shortcut handling may finish
        // after keyClick returns.
        for (const Qt::Key key : {Qt::Key_2, Qt::Key_3, Qt::Key_4}) QTest::keyClick(&w, key, Qt::ControlModifier);
        QTRY_COMPARE(rig.prompter.errors().size(), 3);  // no project: message 18, as a click gives
        QTest::keyClick(&w, Qt::Key_F1);
        QTRY_COMPARE(log.ran, QStringList{"about"});
        QTest::keyClick(&w, Qt::Key_Comma, Qt::ControlModifier);
        QTRY_COMPARE(log.ran, (QStringList{"about", "options"}));

        // Ctrl+N must open the dialog named TFNew_Project, which Escape cancels.
        auto cancelled = when_modal([](QWidget* d) {
            QCOMPARE(d->objectName(), QString("TFNew_Project"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(*cancelled);
        auto* open = child<QPushButton>(&w, "Btn_Open");
        open->setFocus();
        cancelled = when_modal([](QWidget* d) {
            QCOMPARE(d->objectName(), QString("TFOpenConf"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Return on the focused Btn_Open presses it and opens TFOpenConf.
        QTest::keyClick(open, Qt::Key_Return);
        QVERIFY(*cancelled);
        auto* info = child<QToolButton>(&w, "Btn_Info");
        info->setFocus();
        // Enter, not Return, on the focused tool button runs the about action a second time.
        QTest::keyClick(info, Qt::Key_Enter);
        QCOMPARE(log.ran, (QStringList{"about", "options", "about"}));

        // Reactivated after the modal dialogs closed, before focus display is checked.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(shows_keyboard_focus(child<QLabel>(&w, "L_Corvane")));
        // Every focus stop must have a name.
        QCOMPARE(unnamed_controls(&w), QStringList());
        // Ctrl+Q closes the window; the check polls, since hiding may happen after the key event.
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!w.isVisible());
    }

    void buttonsAreReachableByKeyboardInStepOrder() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // Btn_New holds the focus right after start.
        QCOMPARE(w.focusWidget(), child<QWidget>(&w, "Btn_New"));
        QStringList order;
        QWidget* first = child<QWidget>(&w, "Btn_New");
        QWidget* next = first;
        do {
            order << next->objectName();
            // Steps through the focus chain, skipping widgets of other windows, hidden ones and
            // those without Tab focus.
            next = next->nextInFocusChain();
            while (next != first && !(next->window() == &w && next->isVisible() &&
                                      (next->focusPolicy() & Qt::TabFocus))) {
                next = next->nextInFocusChain();
            }
        } while (next != first && order.size() < 20);
        // Tab order follows the steps first, then the three icon buttons, then the maker's link.
        QCOMPARE(order, QStringList({"Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_MQTT_Set_Topic",
                                     "Btn_CreateBin", "Btn_Info", "Btn_Opz", "Btn_Close", "L_Corvane"}));
        w.close();
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
