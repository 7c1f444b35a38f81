// New and Open configuration, driven through the main window's buttons as a user would.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <string>

#include "app/gui/new_project_dialog.h"
#include "app/gui/open_conf_dialog.h"
#include "common/paths.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "widgets/dialog_frame.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

// Reads a label by its object name, so the checks on the main window and on both dialogs go by the
// names the widgets carry and not by where they sit.
QString label_text(const QWidget& w, const char* name) { return child<QLabel>(&w, name)->text(); }

// Actions on a modal dialog only act and record: a failed check inside one would leave the
// dialog open and the test waiting for ever, so every check comes after the dialog closed.

// The visible names of the open dialog's list and the selected one.
struct ListSeen {
    // The texts in the order the list holds them, which is the order the dialog sorted them into.
    QStringList names;
    // Left empty when the list has no current item, because the guard in the open test reads it
    // only when one exists.
    QString selected;
};

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for its
// namesake. Each test builds its own AppRig, starts the main window, and closes that window itself
// before it ends.
class ProjectDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, including failed ones. It
    // calls cancel_modal_actions before checking that no window is left open, which is why each
    // test closes its main window.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void newConfigurationCreatesTheFoldersAndBecomesActive() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // The action is registered before the click because clicking Btn_New shows the dialog
        // modally and returns only once it has closed. *done then tells whether the action ran at
        // all.
        auto done = when_modal([](QWidget* d) {
            QTest::keyClicks(child<QLineEdit>(d, "E_New_Proj"), "Line 1");
            click(d, "Btn_OK");
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        // The dialog object outlives its showing: the window still hands it out, only hidden.
        QVERIFY(!w.new_project_dialog()->isVisible());
        QVERIFY(rig.prompter.shown().empty());
        // A bin subfolder is the sign that the whole project tree was created, not just the named
        // folder.
        QVERIFY(fs::is_directory(rig.project("Line 1") / "bin"));
        QCOMPARE(label_text(w, "L_Name_Conf"), QString("Opened Configuration of the Converter : "));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("Line 1"));
        // Checked as a suffix, since every rig has its own home folder in front of the project
        // path.
        QVERIFY(path_to_utf8(rig.state.ParGen_File).ends_with("/Line 1/ParGen.xml"));
        QCOMPARE(rig.state.Project_Folder, rig.project("Line 1"));
        w.close();
    }

    // Each row gives a typed name, the number of the message expected, and the reason line that
    // follows that message. An empty reason means the message stands alone.
    void refusedNamesShowTheirMessageAndKeepTheDialogOpen_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("reason");  // the second line: which rule failed
        QTest::newRow("empty") << "" << 107 << "";
        QTest::newRow("existing folder") << "Line 1" << 106 << "";
        QTest::newRow("slash") << "a/b" << 105 << "The name holds \"/\", a character Windows does not allow in a folder name.";
        QTest::newRow("parent") << "../escape" << 105 << "A name may not be \".\" or hold \"..\".";
        QTest::newRow("dot dot") << ".." << 105 << "A name may not be \".\" or hold \"..\".";
        // A backslash does not trip the character rule first. The row expects the "..", so that
        // rule is what refuses "..\\escape".
        QTest::newRow("backslash") << "..\\escape" << 105 << "A name may not be \".\" or hold \"..\".";
        // An absolute path is caught by the slash rule, so it never reaches a folder outside the
        // projects folder.
        QTest::newRow("absolute") << "/tmp/escape" << 105 << "The name holds \"/\", a character Windows does not allow in a folder name.";
        QTest::newRow("colon") << "a:b" << 105 << "The name holds \":\", a character Windows does not allow in a folder name.";
        QTest::newRow("device") << "COM1" << 105 << "\"COM1\" is a name Windows keeps for a device.";
        QTest::newRow("dot at the end") << "Line 2." << 105 << "A name may not begin or end with a blank, nor end with a dot.";
    }

    void refusedNamesShowTheirMessageAndKeepTheDialogOpen() {
        QFETCH(QString, name);
        QFETCH(int, message);
        QFETCH(QString, reason);
        AppRig rig;
        // Made before start so the "existing folder" row meets a real folder and gets message 106.
        fs::create_directories(rig.project("Line 1"));
        TFTesseraFirmWare& w = rig.start();
        // Snapshot of everything under home, compared after the showing to prove a refused name
        // wrote nothing.
        const auto before = rig.home.tree();
        // Records whether escape already sat beside the home folder, so the later check compares
        // against this value instead of assuming it is absent.
        const auto outside = fs::exists(rig.home.path().parent_path() / "escape");
        bool open_after_ok = false;
        auto done = when_modal([&](QWidget* d) {
            QTest::keyClicks(child<QLineEdit>(d, "E_New_Proj"), name);
            click(d, "Btn_OK");
            // Visibility right after OK is the proof of refusal. Cancel is then needed to close
            // the dialog, or the modal showing would never end.
            open_after_ok = d->isVisible();
            click(d, "Btn_Cancel");
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        QVERIFY(open_after_ok);
        // Expected text is the message alone or message, newline, reason. For example, "a:b" gives
        // msg(105) + "\n" + the colon line.
        QCOMPARE(rig.prompter.errors(), QStringList{reason.isEmpty() ? rig.msg(message) : rig.msg(message) + "\n" + reason});
        // Exactly one message was shown, so a refusal is not reported twice.
        QCOMPARE(rig.prompter.shown().size(), std::size_t{1});
        QCOMPARE(rig.home.tree(), before);
        QCOMPARE(fs::exists(rig.home.path().parent_path() / "escape"), outside);
        QVERIFY(!rig.state.project_active());
        // With no project active, the label keeps msg(9).
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        w.close();
    }

    // Pins the default texts. 105 and 107 differ only in the capital P of "Project", which is why
    // the other tests compare by message number.
    void messageTextsAreTheDefaults() {
        AppRig rig;
        rig.start();
        QCOMPARE(rig.msg(105), QString("Error! Name project is not valid"));
        QCOMPARE(rig.msg(106), QString("Error! Name project is not valid because directory already exists"));
        QCOMPARE(rig.msg(107), QString("Error! Name Project is not valid"));
        rig.window->close();
    }

    void aRefusedNameCanBeCorrectedInTheSameShowing() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([&](QWidget* d) {
            auto* edit = child<QLineEdit>(d, "E_New_Proj");
            QTest::keyClicks(edit, "a/b");
            click(d, "Btn_OK");
            edit->clear();
            QTest::keyClicks(edit, "ab");
            click(d, "Btn_OK");
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        // The reason line is msg(1420) with %1 replaced by the refused character. This is the same
        // text the "slash" data row spells out.
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(105) + "\n" + rig.msg(1420).replace("%1", "/")});
        // The second OK in the same showing is accepted, so a refusal leaves the dialog fully
        // usable.
        QCOMPARE(rig.state.settings.Project_Name, std::string("ab"));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("ab"));
        w.close();
    }

    void enterInTheNameFieldActsAsOkExactlyOnce() {
        AppRig rig;
        fs::create_directories(rig.project("Taken"));
        TFTesseraFirmWare& w = rig.start();
        // A refused name: one message, not two, and the dialog stays open.
        bool open_after_enter = false;
        // Recorded inside the action and checked afterwards, in line with the rule that no check
        // runs while the dialog is open.
        bool focused = false;
        auto done = when_modal([&](QWidget* d) {
            auto* edit = child<QLineEdit>(d, "E_New_Proj");
            // The field is the dialog's focus widget: whether the window system has activated
            // the dialog yet is not the dialog's doing (it may lag on a loaded machine).
            focused = d->focusWidget() == edit;
            QTest::keyClicks(edit, "Taken");
            QTest::keyClick(edit, Qt::Key_Return);
            open_after_enter = d->isVisible();
            click(d, "Btn_Cancel");
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        QVERIFY(focused);
        QVERIFY(open_after_enter);
        QCOMPARE(rig.prompter.errors(), QStringList{rig.msg(106)});

        // An accepted name: created once, without a message about its own new folder.
        rig.prompter.clear();
        // Starts non-empty so an action that never ran cannot pass as an emptied field.
        QString left_over = "not shown";
        done = when_modal([&](QWidget* d) {
            auto* edit = child<QLineEdit>(d, "E_New_Proj");
            left_over = edit->text();  // the field is emptied at every showing
            QTest::keyClicks(edit, "Fresh");
            // Key_Enter, the keypad key, must behave like Return did above.
            QTest::keyClick(edit, Qt::Key_Enter);
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        QCOMPARE(left_over, QString());
        QVERIFY(rig.prompter.shown().empty());
        QCOMPARE(rig.state.settings.Project_Name, std::string("Fresh"));
        QVERIFY(fs::is_directory(rig.project("Fresh") / "bin"));
        w.close();
    }

    void newDialogHasItsFrameSizeTextsAndHints() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        TFNew_Project* d = w.new_project_dialog();
        // Fixed size: minimum equal to maximum on the next line means the user cannot resize it.
        QCOMPARE(d->size(), QSize(331, 162));
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QCOMPARE(d->windowTitle(), QString("Create New Configuration"));
        QCOMPARE(label_text(*d, "L_SW_Code"), QString("CFG2093"));
        QCOMPARE(label_text(*d, "L_SW_Desc"), rig.msg(101));
        QCOMPARE(label_text(*d, "Label1"), QString("Name of the new Configuration"));
        QCOMPARE(child<QLineEdit>(d, "E_New_Proj")->toolTip(), rig.msg(108));
        QCOMPARE(child<QPushButton>(d, "Btn_OK")->text(), rig.msg(103));
        // The tooltip names the shortcut after the message text, as Cancel does with Esc.
        QCOMPARE(child<QPushButton>(d, "Btn_OK")->toolTip(), rig.msg(109) + " (Ctrl+Return)");
        QCOMPARE(child<QPushButton>(d, "Btn_Cancel")->text(), rig.msg(104));
        QCOMPARE(child<QPushButton>(d, "Btn_Cancel")->toolTip(), rig.msg(110) + " (Esc)");
        QVERIFY(child<QPushButton>(d, "Btn_OK")->isDefault());
        QRect title;
        QRect buttons;
        // Geometry is read during the showing, when the dialog is laid out at its shown size.
        auto done = when_modal([&](QWidget* shown) {
            title = child<QWidget>(shown, "P_Title")->geometry();
            buttons = child<QWidget>(shown, "P_Buttons")->geometry();
            click(shown, "Btn_Cancel");
        });
        click(&w, "Btn_New");
        QVERIFY(*done);
        QCOMPARE(title, QRect(0, 0, 331, gui::DialogFrame::kTitleHeight));
        // A y of 162 - 40 = 122 puts the button panel's top 40 pixels above the dialog's bottom
        // edge, across its full 331 width.
        QCOMPARE(buttons, QRect(0, 162 - 40, 331, gui::DialogFrame::kButtonPanelHeight));
        w.close();
    }

    void openDialogListsFoldersInNaturalOrderAndPreselectsTheActiveProjectIgnoringCase() {
        AppRig rig;
        for (const char* name : {"zeta", "Line 1", "alpha", "Beta", "Press10", "press2"}) {
            fs::create_directories(rig.project(name));
        }
        // A plain file in PROJECTS must not appear, since only folders are listed.
        testing::write_bytes(rig.home / "PROJECTS" / "not a project.txt", "");
        TFTesseraFirmWare& w = rig.start();
        // The active project as the settings of another workstation may have spelled it.
        rig.state.settings.Project_Name = "line 1";
        rig.state.Project_Folder = rig.state.Projects_Folder / "line 1";
        ListSeen seen;
        auto done = when_modal([&](QWidget* d) {
            auto* list = child<QListWidget>(d, "ListBox1");
            for (int i = 0; i < list->count(); ++i) seen.names << list->item(i)->text();
            if (list->currentItem()) seen.selected = list->currentItem()->text();
            click(d, "Btn_OK");
        });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(seen.names, QStringList({"alpha", "Beta", "Line 1", "press2", "Press10", "zeta"}));
        QCOMPARE(seen.selected, QString("Line 1"));
        // Name_Conf reports the name chosen in the last showing.
        QCOMPARE(w.open_conf_dialog()->Name_Conf(), std::string("Line 1"));
        QCOMPARE(rig.state.settings.Project_Name, std::string("Line 1"));
        QCOMPARE(rig.state.Project_Folder, rig.project("Line 1"));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("Line 1"));
        w.close();
    }

    void openConfirmedWithoutTouchingTheListOpensTheFirstName() {
        AppRig rig;
        // Created as b then a, yet "a" is opened, because the first name is taken after sorting.
        for (const char* name : {"b", "a"}) fs::create_directories(rig.project(name));
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([](QWidget* d) { click(d, "Btn_OK"); });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(rig.state.settings.Project_Name, std::string("a"));
        // msg(11) is the heading once a project is open; msg(9) is the heading when none is.
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(11));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("a"));
        // Opening also points Topic_File into the chosen project.
        QCOMPARE(rig.state.Topic_File, rig.project("a") / "MQTT_Set_Topic.xml");
        QVERIFY(rig.prompter.shown().empty());
        w.close();
    }

    void openWithNoFoldersLeavesNoProject() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        // Starts at -1 so an action that never ran cannot pass as an empty list.
        int rows = -1;
        auto done = when_modal([&](QWidget* d) {
            rows = child<QListWidget>(d, "ListBox1")->count();
            // Return on the list confirms like OK. With zero rows, it closes the dialog without
            // opening anything or showing a message.
            QTest::keyClick(child<QListWidget>(d, "ListBox1"), Qt::Key_Return);  // Enter = OK
        });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(rows, 0);
        QVERIFY(!w.open_conf_dialog()->isVisible());
        QVERIFY(!rig.state.project_active());
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), rig.msg(10));
        QVERIFY(rig.prompter.shown().empty());
        w.close();
    }

    void choosingWithTheKeyboardOpensThatProjectAndTheChoiceIsKept() {
        AppRig rig;
        // Sorted, the list reads one, three, two. From the first item, two Down presses go one →
        // three → two.
        for (const char* name : {"one", "three", "two"}) fs::create_directories(rig.project(name));
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([](QWidget* d) {
            auto* list = child<QListWidget>(d, "ListBox1");
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Down);
            click(d, "Btn_OK");
        });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(rig.state.settings.Project_Name, std::string("two"));

        // Shown again: the active project is preselected; a Cancel changes nothing.
        QString selected;
        done = when_modal([&](QWidget* d) {
            auto* list = child<QListWidget>(d, "ListBox1");
            // Dereferenced directly: the active project "two" must be the current item when the
            // dialog is shown again.
            selected = list->currentItem()->text();
            // Up would move to "three", but Cancel discards it, so "two" stays active.
            QTest::keyClick(list, Qt::Key_Up);
            click(d, "Btn_Cancel");
        });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(selected, QString("two"));
        QCOMPARE(rig.state.settings.Project_Name, std::string("two"));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), QString("two"));
        w.close();
    }

    void aChoiceKeptFromAnEarlierShowingIsNotOpenedOnceItsFolderIsGone() {
        AppRig rig;
        fs::create_directories(rig.project("Old"));
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([](QWidget* d) { click(d, "Btn_OK"); });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(rig.state.settings.Project_Name, std::string("Old"));

        // The folder is removed between showings while the dialog still keeps "Old" as its choice.
        fs::remove_all(rig.project("Old"));
        done = when_modal([](QWidget* d) { click(d, "Btn_OK"); });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        QCOMPARE(w.open_conf_dialog()->Name_Conf(), std::string("Old"));  // kept between showings
        // OK on a kept choice whose folder is gone opens nothing and resets both labels.
        QVERIFY(!rig.state.project_active());
        QCOMPARE(label_text(w, "L_Name_Conf"), rig.msg(9));
        QCOMPARE(label_text(w, "L_Name_Conf_L2"), rig.msg(10));
        w.close();
    }

    void openDialogHasItsFrameSizeTextsAndAStretchingList() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        TFOpenConf* d = w.open_conf_dialog();
        QCOMPARE(d->size(), QSize(377, 351));
        // Unlike the New dialog, this one can be resized.
        QVERIFY(d->minimumSize() != d->maximumSize());
        QCOMPARE(d->windowTitle(), QString("Open Configuration"));
        QCOMPARE(label_text(*d, "L_SW_Code"), QString("CFG2093"));
        QCOMPARE(label_text(*d, "L_SW_Desc"), QString("Open an Existing Configuration"));
        QCOMPARE(label_text(*d, "Label1"), QString("List of Avaliable Configurations"));
        QCOMPARE(child<QListWidget>(d, "ListBox1")->toolTip(), rig.msg(205));
        QCOMPARE(child<QPushButton>(d, "Btn_OK")->text(), rig.msg(203));
        QCOMPARE(child<QPushButton>(d, "Btn_OK")->toolTip(), rig.msg(206) + " (Ctrl+Return)");
        QCOMPARE(child<QPushButton>(d, "Btn_Cancel")->text(), rig.msg(204));
        QCOMPARE(child<QPushButton>(d, "Btn_Cancel")->toolTip(), rig.msg(207) + " (Esc)");
        // Single selection keeps one name to open.
        QCOMPARE(child<QListWidget>(d, "ListBox1")->selectionMode(), QAbstractItemView::SingleSelection);
        int small = 0;
        int large = 0;
        auto done = when_modal([&](QWidget* shown) {
            auto* list = child<QListWidget>(shown, "ListBox1");
            small = list->height();
            // 200 pixels taller than the 351 it was shown at. processEvents lets the layout apply
            // the new size before the list is measured.
            shown->resize(377, 551);
            QApplication::processEvents();
            large = list->height();
            click(shown, "Btn_Cancel");
        });
        click(&w, "Btn_Open");
        QVERIFY(*done);
        // The list takes the whole 200 extra pixels, so the title and button panels keep their
        // heights.
        QCOMPARE(large - small, 200);
        w.close();
    }
};

// QTEST_MAIN supplies main with a QApplication. The moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(ProjectDialogsTest)
#include "project_dialogs_test.moc"
