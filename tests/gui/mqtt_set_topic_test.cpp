// The topic editor and the template dialog as the application builds them, on a project in a
// fresh program folder: opening, editing, the row buttons, the template dialog, OK and Cancel.
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <functional>
#include <string>

#include "app/project_store.h"
#include "common/paths.h"
#include "lang/message_table.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_template_dialog.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;
using gui::EditGridView;

namespace {

// Shorthands for the two table kinds. Every EditorRig helper takes one of them to pick the publish
// or subscribe grid and its model.
constexpr auto Pub = TopicTableKind::Publish;
constexpr auto Sub = TopicTableKind::Subscribe;

// Grid column of a publish or subscribe field.
int pub_col(std::size_t field) { return static_cast<int>(grid_column_of(field)); }

// A topic file whose rows fill fields the grids hide (FormatHex is hidden in publish, Retained in
// subscribe) and that uses XML escapes (&lt;, &amp;, &#13;&#10;) and the version comment. The
// Cancel/Escape test compares the file bytes with this text after leaving without saving and after
// OK without edits. Such a save must write back exactly these bytes, so hidden fields, escapes,
// attribute order and the trailer all have to round-trip.
const char* kHiddenFieldsFile =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"a/b\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"4\" "
    "IPAddress=\"10.0.0.7\" FormatHex=\"Y\" InputTemplate=\"in &lt;x>\" Template=\"{&#13;&#10;$VALUE$}\" "
    "OnChange=\"\" OnCMD=\"N\" OnTimer=\"Y\" Time=\"250\" Mnemonic=\"m &amp; n\"/>"
    "</MQTT_Publish><MQTT_Subscribe>"
    "<row Topic=\"c/d\" Retained=\"Y\" QoS=\"0\" DataType=\"Float\" Dimension=\"8\" Position=\"0\" "
    "IPAddress=\"10.0.0.8\" Port=\"502\" EthType=\"UDP\" InputTemplate=\"i\" FormatHex=\"N\" "
    "Template=\"\" Mnemonic=\"\"/>"
    "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.003-->";

// The application with the project "Line 1" active.
struct EditorRig {
    // Owns the started application, its state, the recording prompter and the program folder.
    // Tests reach rig.state, rig.prompter, rig.home and rig.app through it.
    AppRig rig;
    // Points at the editor held by the application, so it is not owned here. It is set once in the
    // constructor and stays valid as long as rig lives.
    TFMQTT_Set_Topic* dialog = nullptr;

    // The project must exist before the editor is used: create_new_project fills state.Topic_File,
    // which topic_file() and the dialog's load and save rely on. The dialog is the one returned by
    // topic_editor(), so tests drive the same object the main window's button opens.
    EditorRig() {
        rig.start();
        create_new_project(rig.state, "Line 1");
        dialog = &rig.app->topic_editor();
    }
    // The path the dialog loads on showing and writes on OK. Tests write, remove or replace it
    // with a folder before calling open().
    fs::path topic_file() const { return rig.state.Topic_File; }
    // Shows the dialog without a modal loop, so the test keeps control and can click and type into
    // it. Waiting for exposure comes first, because mouse clicks and focus need a mapped window. A
    // failing QVERIFY here only returns from this helper.
    void open() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    EditGridView& view(TopicTableKind kind) const { return dialog->grid_view(kind); }
    QAbstractItemModel& model(TopicTableKind kind) const { return *view(kind).model(); }
    // Rows are 1-based like the grid's row numbers ("1".."1024" in the vertical header), and the
    // model is 0-based, hence row - 1. Columns are passed through as grid columns. For example,
    // cell(Pub, 1, 1) reads model index (0, 1), the first shown column, because column 0 is
    // hidden.
    QString cell(TopicTableKind kind, int row, int column) const {
        return model(kind).index(row - 1, column).data(Qt::EditRole).toString();
    }
    // Writes through the model with EditRole, with no cell editor or keys involved. The Cancel
    // tests show such a write still counts as an edit that the discard question asks about.
    void set_cell(TopicTableKind kind, int row, int column, const QString& text) {
        model(kind).setData(model(kind).index(row - 1, column), text, Qt::EditRole);
    }
    // Types into a cell as a user does: select it, type, Enter.
    void type_into(TopicTableKind kind, int row, int column, const QString& text) {
        // go_to takes the same 1-based row as cell(): go_to({2, 1}) followed by Delete removes
        // grid row 2, as rowButtonsAskTheirQuestions shows.
        EditGridView& v = view(kind);
        v.setFocus();
        v.go_to({static_cast<std::size_t>(row), static_cast<std::size_t>(column)});
        QTest::keyClicks(&v, text.left(1));  // the first key opens the cell's editor
        // After the first key the cell editor holds the focus, so the rest of the text and the
        // Return that commits it go to the focused widget, not to the grid.
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    // Scrolls first because visualRect of a cell outside the visible area lies outside the
    // viewport, and a click there would miss. The point is in viewport coordinates, which QTest
    // mouse events on viewport() expect.
    QPoint centre_of(TopicTableKind kind, int row, int column) const {
        EditGridView& v = view(kind);
        const QModelIndex index = v.model()->index(row - 1, column);
        v.scrollTo(index);
        return v.visualRect(index).center();
    }
};

// A missing file yields the marker "(none)" instead of a read, so a comparison that fails shows
// plainly that nothing was written.
std::string file_bytes(const fs::path& file) {
    return fs::exists(file) ? read_bytes(file) : std::string("(none)");
}

}  // namespace

class MqttSetTopicTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function. It clears when_modal actions that never ran, so none can act
    // on a dialog in a later test. It then fails if a test left any window open.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // Without a project the button only reports message 18 and the editor stays hidden. With one,
    // the editor opens modally with title 700 at 1100x337, and Cancel with no edits writes no
    // topic file.
    void stepThreeOpensTheEditorOnlyWithAProject() {
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        click(&w, "Btn_MQTT_Set_Topic");
        QCOMPARE(rig.prompter.texts(), QStringList{rig.msg(18)});
        QVERIFY(!rig.app->topic_editor().isVisible());

        create_new_project(rig.state, "Line 1");
        QString title;
        QSize size;
        // The action has to be registered before the click, because the click blocks inside the
        // dialog's modal loop until the action closes it. The returned flag, read as *seen, tells
        // whether the action ran at all.
        auto seen = when_modal([&](QWidget* d) {
            title = d->windowTitle();
            size = d->size();
            click(d, "Btn_Cancel");
        });
        click(&w, "Btn_MQTT_Set_Topic");
        QVERIFY(*seen);
        QCOMPARE(title, rig.msg(700));
        QCOMPARE(size, QSize(1100, 337));
        QVERIFY(!fs::exists(rig.state.Topic_File));
    }

    void aFileThatCannotBeReadIsReportedInTheUsersLanguage() {
        EditorRig e;
        // The message table gets two entries in language-file form with CRLF line ends: %1
        // receives the file path and %2 the reason the reader gives.
        e.rig.state.messages.apply_language_text("\xEF\xBB\xBFSTR0042 = Die Datei %1 ist kein XML: %2\r\n"
                                                 "STR0034 = %1 ist ein Ordner\r\n");
        const QString file = QString::fromStdString(path_to_utf8(e.topic_file()));
        struct Case {
            bool folder;
            QString shown;
        };
        // The warning ends saying that OK keeps the damaged file.
        const QString kept = e.rig.msg(topic_editor_message::kDamagedKeptOnOk);
        // Case one writes an unclosed document, and the reader's reason appears in place of %2.
        // Case two puts a folder where the file should be and uses message 34. Both are followed
        // by the text saying OK keeps the damaged file.
        for (const Case& c : {Case{false, "Die Datei " + file + " ist kein XML: Start-end tags mismatch" + kept},
                              Case{true, file + " ist ein Ordner" + kept}}) {
            // remove_all clears whichever the previous case left, a file or a folder, so each case
            // starts from its own damage only.
            fs::remove_all(e.topic_file());
            if (c.folder) fs::create_directories(e.topic_file());
            else write_bytes(e.topic_file(), "<MQTT_Set_Topic><MQTT_Publish>");
            e.rig.prompter.clear();
            e.open();
            // Shown once the dialog is on the screen, over empty tables.
            QTRY_COMPARE(e.rig.prompter.texts(), QStringList{c.shown});
            QCOMPARE(e.rig.prompter.shown().front().kind, QtRecordingPrompter::Kind::Warning);
            QCOMPARE(e.cell(Pub, 1, pub_col(0)), QString());
            click(e.dialog, "Btn_Cancel");
        }
        fs::remove_all(e.topic_file());

        // OK keeps the damaged file's bytes beside the new file.
        const std::string damaged = "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"a/1\"/><row Topic=\"a/2\"/></MQTT_Pu";
        write_bytes(e.topic_file(), damaged);
        e.rig.prompter.clear();
        e.open();
        QTRY_COMPARE(e.rig.prompter.texts().size(), 1);
        click(e.dialog, "Btn_OK");
        QVERIFY(!e.dialog->isVisible());
        QCOMPARE(read_bytes(fs::path(e.topic_file()) += ".damaged"), damaged);
        QVERIFY(load_topic_file(e.topic_file()).problems.empty());
    }

    void opensWithoutAFileOnTwoEmptyNumberedTablesAndThePublishPage() {
        EditorRig r;
        // Picking the subscribe page before showing checks that each showing resets the page to
        // Publish.
        r.dialog->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(1);
        r.open();
        auto* pages = child<QTabWidget>(r.dialog, "PageControl1");
        QCOMPARE(pages->currentWidget()->objectName(), QString("TS_MQTT_Publish"));
        // Object names the dialog has to expose. Other tests and helpers find the controls by
        // these names.
        for (const char* name : {"ACG_Pub", "ACG_Sub", "Btn_OK", "Btn_Cancel", "Btn_DelRow", "Btn_InsRow",
                                 "Btn_CopyRow", "Btn_PasteRow", "TS_MQTT_Subscribe", "L_SW_Code", "L_SW_Desc"}) {
            QVERIFY2(r.dialog->findChild<QWidget*>(name) != nullptr, name);
        }
        for (const auto kind : {Pub, Sub}) {
            QAbstractItemModel& m = r.model(kind);
            // Both grids have 1024 rows however little is filled, numbered 1 to 1024 in the
            // vertical header.
            QCOMPARE(m.rowCount(), 1024);
            QCOMPARE(m.headerData(0, Qt::Vertical).toString(), QString("1"));
            QCOMPARE(m.headerData(1023, Qt::Vertical).toString(), QString("1024"));
            // Stepping by 97 samples rows 0, 97, ... 970 (11 rows) instead of all 1024. Column 0,
            // the hidden row-number column, is skipped.
            for (int row = 0; row < 1024; row += 97) {
                for (int c = 1; c < m.columnCount(); ++c) QCOMPARE(m.index(row, c).data(Qt::EditRole).toString(), QString());
            }
        }
        // Shown columns, headers, hints and widths as the table of columns says.
        EditGridView& pub = r.view(Pub);
        QVERIFY(pub.isColumnHidden(0));  // the row numbers are the fixed header at the left
        QVERIFY(pub.isColumnHidden(pub_col(publish_column::FormatHex)));
        // Widths, header texts and tooltips come from the column table: Topic 300 pixels, Mnemonic
        // 170, Time titled by message 785 with tooltip 788.
        QCOMPARE(pub.columnWidth(pub_col(publish_column::Topic)), 300);
        QCOMPARE(pub.columnWidth(pub_col(publish_column::Mnemonic)), 170);
        QCOMPARE(r.model(Pub).headerData(pub_col(publish_column::Time), Qt::Horizontal).toString(), r.rig.msg(785));
        QCOMPARE(r.model(Pub).headerData(pub_col(publish_column::Time), Qt::Horizontal, Qt::ToolTipRole).toString(),
                 r.rig.msg(788));
        QCOMPARE(r.model(Sub).headerData(static_cast<int>(grid_column_of(subscribe_column::Mnemonic)), Qt::Horizontal,
                                         Qt::ToolTipRole).toString(),
                 r.rig.msg(732));
        QVERIFY(r.view(Sub).isColumnHidden(static_cast<int>(grid_column_of(subscribe_column::Retained))));
        // Only the start is compared, because the full tooltip also carries the shortcut in
        // brackets, as the shortcut test checks.
        QVERIFY(child<QPushButton>(r.dialog, "Btn_PasteRow")->toolTip().startsWith(r.rig.msg(713)));

        click(r.dialog, "Btn_OK");  // empty tables save two empty table elements
        QVERIFY(!r.dialog->isVisible());
        // The exact bytes: two self-closing table elements and the version comment after the root,
        // with no empty rows written.
        QCOMPARE(file_bytes(r.topic_file()),
                 std::string("<MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic><!--SW_VERSION = 1.003-->"));
    }

    void editCopyPasteAndTicksAreSaved() {
        EditorRig r;
        r.open();
        // Typed cells go through the cell editor and the rest through the model, so both paths end
        // up in the saved file.
        r.type_into(Pub, 1, pub_col(publish_column::Topic), "plant/t");
        r.set_cell(Pub, 1, pub_col(publish_column::QoS), "1");
        r.set_cell(Pub, 1, pub_col(publish_column::DataType), "Float");
        r.type_into(Pub, 1, pub_col(publish_column::Dimension), "4");
        r.type_into(Pub, 1, pub_col(publish_column::Position), "12");
        r.set_cell(Pub, 1, pub_col(publish_column::IPAddress), "hidden");
        QCOMPARE(r.cell(Pub, 1, pub_col(publish_column::Topic)), QString("plant/t"));

        // A click anywhere in a check box cell toggles it: empty -> "Y" -> "N".
        QWidget* viewport = r.view(Pub).viewport();
        const QPoint retained = r.centre_of(Pub, 1, pub_col(publish_column::Retained));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, retained + QPoint(20, 0));
        QCOMPARE(r.cell(Pub, 1, pub_col(publish_column::Retained)), QString("Y"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, retained);
        QCOMPARE(r.cell(Pub, 1, pub_col(publish_column::Retained)), QString("N"));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, retained);

        // Row 1 is copied into row 2, and row 2 then gets its own topic. So the saved row with
        // index 1 is grid row 2 and carries what was copied: Retained "Y", Position "12",
        // IPAddress "hidden".
        r.view(Pub).go_to({1, 1});
        click(r.dialog, "Btn_CopyRow");
        r.view(Pub).go_to({2, 1});
        click(r.dialog, "Btn_PasteRow");
        QCOMPARE(r.cell(Pub, 2, pub_col(publish_column::IPAddress)), QString("hidden"));
        r.set_cell(Pub, 2, pub_col(publish_column::Topic), "plant/u");

        // The row belongs to the publish grid: pasting it into the subscribe grid is refused.
        child<QTabWidget>(r.dialog, "PageControl1")->setCurrentIndex(1);
        r.view(Sub).go_to({1, 1});
        // A publish row can't be pasted into the subscribe grid. The refusal is message 1102, and
        // the subscribe cell stays empty.
        click(r.dialog, "Btn_PasteRow");
        QCOMPARE(r.rig.prompter.texts(), QStringList{r.rig.msg(1102)});
        QCOMPARE(r.cell(Sub, 1, 1), QString());

        click(r.dialog, "Btn_OK");
        QVERIFY(!r.dialog->isVisible());
        const TopicFileLoad saved = load_topic_file(r.topic_file());
        // Only the two filled rows are saved, out of 1024. Saved rows are 0-based, so row_count 2
        // covers grid rows 1 and 2.
        QCOMPARE(saved.tables.publish.row_count(), std::size_t(2));
        QCOMPARE(saved.tables.publish.cell(1, publish_column::Topic), std::string("plant/u"));
        QCOMPARE(saved.tables.publish.cell(1, publish_column::Retained), std::string("Y"));
        QCOMPARE(saved.tables.publish.cell(1, publish_column::Position), std::string("12"));
        QCOMPARE(saved.tables.publish.cell(1, publish_column::IPAddress), std::string("hidden"));
    }

    void rowButtonsAskTheirQuestions() {
        EditorRig r;
        r.open();
        // Delete on row 2, answered Yes with message 723 plus the row number, moves row 3 up.
        // Insert at row 2 moves it back down without a question, because row 1024 is empty. Once
        // row 1024 holds "last", Insert asks message 770, and No leaves all rows in place.
        r.set_cell(Pub, 3, 1, "three");
        r.view(Pub).go_to({2, 1});
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_DelRow");
        QCOMPARE(r.cell(Pub, 2, 1), QString("three"));
        click(r.dialog, "Btn_InsRow");  // the last row is empty: no question
        QCOMPARE(r.cell(Pub, 3, 1), QString("three"));
        r.set_cell(Pub, 1024, 1, "last");
        r.rig.prompter.answer_next(false);
        click(r.dialog, "Btn_InsRow");
        QCOMPARE(r.cell(Pub, 1024, 1), QString("last"));
        QCOMPARE(r.rig.prompter.texts(), (QStringList{r.rig.msg(723) + "2", r.rig.msg(770)}));
        // The first question shown is the delete question (723). Its default is No, so Return
        // alone would keep the row.
        QVERIFY(r.rig.prompter.shown().front().default_no);  // Return keeps the row
        // The queued Yes answers the discard question that Cancel asks, because the grid was
        // edited.
        r.rig.prompter.answer_next(true);  // discard
        click(r.dialog, "Btn_Cancel");
    }

    void rowButtonKeysActOnTheCurrentRowAndAreShownInTheHints() {
        EditorRig r;
        r.open();
        r.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.dialog));
        struct Case {
            const char* button;
            int hint;
            QKeySequence keys;
        };
        // Each button's tooltip is its hint message followed by its shortcut in the platform's
        // native text, for example hint 710 followed by " (" + Ctrl+Del + ")".
        const Case cases[] = {
            {"Btn_DelRow", 710, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {"Btn_InsRow", 711, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert)},
            {"Btn_CopyRow", 712, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
            {"Btn_PasteRow", 713, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)},
        };
        for (const Case& c : cases) {
            QCOMPARE(child<QPushButton>(r.dialog, c.button)->toolTip(),
                     r.rig.msg(c.hint) + " (" + c.keys.toString(QKeySequence::NativeText) + ")");
        }
        // Sends the first key combination of the sequence to whatever widget has the focus.
        // Shortcuts must therefore work while the grid, not a button, holds the focus.
        const auto press = [&](const QKeySequence& keys) {
            const QKeyCombination k = keys[0];
            QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        };
        EditGridView& v = r.view(Pub);
        const int mnemonic = pub_col(publish_column::Mnemonic);
        r.set_cell(Pub, 3, 1, "three");
        v.setFocus();
        // The cursor starts in row 3 at the Mnemonic column. The row shortcuts act on the whole
        // current row, whatever the column.
        v.go_to({3, static_cast<std::size_t>(mnemonic)});
        press(cases[2].keys);  // copy row 3
        QTest::keyClick(&v, Qt::Key_Down);
        press(cases[3].keys);  // paste into row 4
        QCOMPARE(r.cell(Pub, 4, 1), QString("three"));
        // Insert at row 4 pushes the pasted row to 5 without a question, since row 1024 is empty.
        // Delete then brings it back to 4 after the Yes answer, and only that delete asks (723
        // plus "4").
        press(cases[1].keys);  // insert at row 4
        QCOMPARE(r.cell(Pub, 4, 1), QString());
        QCOMPARE(r.cell(Pub, 5, 1), QString("three"));
        r.rig.prompter.answer_next(true);
        press(cases[0].keys);  // delete row 4
        QCOMPARE(r.cell(Pub, 4, 1), QString("three"));
        QCOMPARE(r.rig.prompter.texts(), QStringList{r.rig.msg(723) + "4"});
        // The keys left the grid with the focus and the cell where they were.
        QCOMPARE(QApplication::focusWidget(), &v);
        QCOMPARE(v.current_cell(), (GridCell{4, static_cast<std::size_t>(mnemonic)}));
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_Cancel");
    }

    // A screen reader names every stop: the grids by their tables, the template editor and
    // its keyword list by their captions.
    void everyControlHasANameOfItsOwn() {
        EditorRig r;
        r.open();
        // unnamed_controls lists focusable controls without an accessible name, and
        // shared_control_names lists names used by more than one control. Both must be empty, and
        // the grids are named by messages 733 and 734.
        QCOMPARE(unnamed_controls(r.dialog), QStringList());
        QVERIFY2(shared_control_names(r.dialog).isEmpty(), qPrintable(shared_control_names(r.dialog).join(", ")));
        QCOMPARE(r.view(Pub).accessibleName(), r.rig.msg(733));
        QCOMPARE(r.view(Sub).accessibleName(), r.rig.msg(734));
        // Start values of "not shown" make the later comparisons fail if the template dialog never
        // opens and the action never runs.
        QStringList unnamed{"not shown"}, shared{"not shown"};
        QString editor_name, keywords_name;
        auto shown = when_modal([&](QWidget* d) {
            unnamed = unnamed_controls(d);
            shared = shared_control_names(d);
            editor_name = child<QPlainTextEdit>(d, "RE_TopicTemplate")->accessibleName();
            keywords_name = child<QTableWidget>(d, "ASG_Keywords")->accessibleName();
            click(d, "Btn_Cancel");
        });
        // A double click on a Template cell opens the template dialog modally. The action inspects
        // it and cancels.
        QTest::mouseDClick(r.view(Pub).viewport(), Qt::LeftButton, {},
                           r.centre_of(Pub, 1, pub_col(publish_column::Template)));
        QVERIFY(*shown);
        QCOMPARE(unnamed, QStringList());
        QCOMPARE(shared, QStringList());
        QCOMPARE(editor_name, r.rig.msg(1701));
        QCOMPARE(keywords_name, r.rig.msg(1704));
        click(r.dialog, "Btn_Cancel");
    }

    void templateDialogOkWritesTheTextAndCancelKeepsTheCell() {
        EditorRig r;
        r.open();
        const int column = pub_col(publish_column::Template);
        r.set_cell(Pub, 1, column, "old");
        QString title;
        QStringList legend;
        auto edited = when_modal([&](QWidget* d) {
            title = d->windowTitle();
            auto* keywords = child<QTableWidget>(d, "ASG_Keywords");
            // Reads the keyword legend row by row as "keyword=meaning" pairs: $TIME$, $VALUE$ and
            // $DESC$ with messages 1747 to 1749.
            for (int row = 0; row < keywords->rowCount(); ++row) {
                legend << keywords->item(row, 0)->text() + "=" + keywords->item(row, 1)->text();
            }
            auto* text = child<QPlainTextEdit>(d, "RE_TopicTemplate");
            text->selectAll();
            QTest::keyClicks(text, "{");
            QTest::keyClick(text, Qt::Key_Return);
            QTest::keyClicks(text, "$VALUE$}");
            click(d, "Btn_OK");
        });
        QTest::mouseDClick(r.view(Pub).viewport(), Qt::LeftButton, {}, r.centre_of(Pub, 1, column));
        QVERIFY(*edited);
        QCOMPARE(title, r.rig.msg(1701));
        QCOMPARE(legend, (QStringList{"$TIME$=" + r.rig.msg(1747), "$VALUE$=" + r.rig.msg(1748),
                                      "$DESC$=" + r.rig.msg(1749)}));
        QCOMPARE(r.cell(Pub, 1, column), QString("{\r\n$VALUE$}"));

        auto cancelled = when_modal([&](QWidget* d) {
            QTest::keyClicks(child<QPlainTextEdit>(d, "RE_TopicTemplate"), "more");
            click(d, "Btn_Cancel");
        });
        QTest::mouseDClick(r.view(Pub).viewport(), Qt::LeftButton, {}, r.centre_of(Pub, 1, column));
        QVERIFY(*cancelled);
        QCOMPARE(r.cell(Pub, 1, column), QString("{\r\n$VALUE$}"));

        // From the keyboard: Ctrl+Enter on the current Template cell opens the same dialog; on
        // any other cell it does nothing.
        r.view(Pub).go_to({1, static_cast<std::size_t>(pub_col(publish_column::Mnemonic))});
        // The Mnemonic cell must not open the dialog. If it did, this action would close it and
        // set the flag.
        auto wrongly_opened = when_modal([](QWidget* d) { d->close(); });
        QTest::keyClick(&r.view(Pub), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!*wrongly_opened);
        // Clears the action that never ran, so it can't catch the dialog that the next Ctrl+Enter
        // opens.
        cancel_modal_actions();
        r.view(Pub).go_to({1, static_cast<std::size_t>(column)});
        auto typed = when_modal([&](QWidget* d) {
            QTest::keyClicks(child<QPlainTextEdit>(d, "RE_TopicTemplate"), "!");
            click(d, "Btn_OK");
        });
        QTest::keyClick(&r.view(Pub), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(*typed);
        // The cursor position in the reopened editor isn't checked, so only the presence of "!"
        // is.
        QVERIFY(r.cell(Pub, 1, column).contains("!"));
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_Cancel");
    }

    void aLanguageChangeReachesTheEditorAndTheTemplateDialog() {
        EditorRig r;
        // A language file with a few Italian entries. The editor and the template dialog must take
        // these texts, and entries the file doesn't give, such as 725 and 1705, keep their
        // previous texts.
        write_bytes(r.rig.home / "LANGUAGE" / "Italiano.lng",
                    "STR0700 = Argomenti MQTT\r\nSTR0715 = Argomento\r\nSTR0733 = Pubblica\r\n"
                    "STR1701 = Modello\r\nSTR1703 = Imposta il modello\r\nSTR1704 = Parole chiave\r\n"
                    "STR1706 = Significato\r\nSTR1748 = Valori\r\n");
        std::string language = "Italiano";
        Load_Language(r.rig.state.messages, r.rig.state.Language_Folder, language);
        // The language is loaded into the shared message table, and Change_Language then passes
        // the new texts to windows that already exist, the editor included.
        r.rig.window->Change_Language();

        r.open();
        auto* pages = child<QTabWidget>(r.dialog, "PageControl1");
        QCOMPARE(r.dialog->windowTitle(), QString("Argomenti MQTT"));
        QCOMPARE(pages->tabText(pages->indexOf(child<QWidget>(r.dialog, "TS_MQTT_Publish"))), QString("Pubblica"));
        QCOMPARE(r.model(Pub).headerData(pub_col(publish_column::Topic), Qt::Horizontal).toString(),
                 QString("Argomento"));
        QCOMPARE(r.model(Sub).headerData(1, Qt::Horizontal).toString(), r.rig.msg(725));  // not in the file

        // The template dialog's own texts follow the change at once, the opening texts when it opens.
        TFTopicTemplate& t = r.rig.app->topic_template();
        QCOMPARE(child<QLabel>(&t, "L_List_Keywords")->text(), QString("Parole chiave"));
        QCOMPARE(t.ASG_Keywords()->horizontalHeaderItem(1)->text(), QString("Significato"));
        QCOMPARE(t.ASG_Keywords()->horizontalHeaderItem(0)->text(), r.rig.msg(1705));
        QStringList opened;
        auto seen = when_modal([&](QWidget* d) {
            opened << d->windowTitle() << child<QLabel>(d, "L_SW_Desc")->text()
                   << child<QTableWidget>(d, "ASG_Keywords")->item(1, 1)->text();
            click(d, "Btn_Cancel");
        });
        const int column = pub_col(publish_column::Template);
        QTest::mouseDClick(r.view(Pub).viewport(), Qt::LeftButton, {}, r.centre_of(Pub, 1, column));
        QVERIFY(*seen);
        QCOMPARE(opened, (QStringList{"Modello", "Imposta il modello", "Valori"}));
        click(r.dialog, "Btn_Cancel");
    }

    void templateDialogHasItsSizeSplitterAndTheCaptionsOfCreationAndOpening() {
        AppState state;
        // A stand-alone dialog on its own state. Even-numbered entries are read at creation, and
        // the odd ones 1701 and 1703 are read at each opening, so the values c.../o... show which
        // moment each text came from.
        state.messages.Default_Messages();
        state.messages.apply_language_text(
            "STR1700 = c1700\r\nSTR1701 = o1701\r\nSTR1702 = c1702\r\nSTR1703 = o1703\r\n"
            "STR1704 = c1704\r\nSTR1705 = c1705\r\nSTR1706 = c1706\r\nSTR1707 = c1707\r\n"
            "STR1708 = c1708\r\n");
        TFTopicTemplate d(state);
        const auto created_texts = [&] {
            auto* keywords = child<QTableWidget>(&d, "ASG_Keywords");
            return QStringList{child<QLabel>(&d, "L_List_Keywords")->text(),
                               keywords->horizontalHeaderItem(0)->text(), keywords->horizontalHeaderItem(1)->text(),
                               d.Btn_OK()->text(), d.Btn_Cancel()->text()};
        };
        const QStringList creation{"c1704", "c1705", "c1706", "c1707", "c1708"};
        QCOMPARE(d.windowTitle(), QString("c1700"));
        QCOMPARE(d.L_SW_Desc()->text(), QString("c1702"));
        QCOMPARE(created_texts(), creation);

        struct Seen {
            bool shown = false;
            QString title, desc;
            QStringList created;
            QSize size;
            QStringList split;
            int legend_height = 0;
        };
        // Each call registers an action that records what the modal dialog shows, then runs
        // Edit_Template, which returns once the action has clicked Cancel.
        const auto open = [&] {
            Seen seen;
            when_modal([&](QWidget*) {
                seen.shown = true;
                seen.title = d.windowTitle();
                seen.desc = d.L_SW_Desc()->text();
                seen.created = created_texts();
                seen.size = d.size();
                auto* splitter = child<QSplitter>(&d, "Splitter1");
                if (splitter != nullptr && splitter->orientation() == Qt::Vertical && splitter->count() == 2) {
                    seen.split = {splitter->widget(0)->objectName(), splitter->widget(1)->objectName()};
                    seen.legend_height = splitter->sizes().at(1);
                }
                click(&d, "Btn_Cancel");
            });
            d.Edit_Template("x");
            return seen;
        };
        Seen first = open();
        QVERIFY(first.shown);
        QCOMPARE(first.title, QString("o1701"));
        QCOMPARE(first.desc, QString("o1703"));
        QCOMPARE(first.created, creation);
        // Opened at 635x396. The legend panel below the splitter is 108 pixels high, and the
        // keyword column is 200 wide.
        QCOMPARE(first.size, QSize(635, 396));
        QCOMPARE(first.split, (QStringList{"Panel1", "P_Legend"}));
        QCOMPARE(first.legend_height, 108);
        QCOMPARE(child<QTableWidget>(&d, "ASG_Keywords")->columnWidth(0), 200);

        // Each opening takes the title and subtitle from the table as it is then; the texts of
        // the creation stay until the dialog applies its texts again.
        state.messages.apply_language_text("STR1701 = n1701\r\nSTR1703 = n1703\r\nSTR1704 = n1704\r\n");
        Seen second = open();
        QVERIFY(second.shown);
        QCOMPARE(second.title, QString("n1701"));
        QCOMPARE(second.desc, QString("n1703"));
        QCOMPARE(second.created, creation);
    }

    void okWithAFailingRowShowsOneMessageAndWritesNothing() {
        EditorRig r;
        r.open();
        // This row is refused on OK with message 754, prefixed with "Error row 1".
        r.set_cell(Pub, 1, pub_col(publish_column::Topic), "t");
        r.set_cell(Pub, 1, pub_col(publish_column::QoS), "0");
        r.set_cell(Pub, 1, pub_col(publish_column::DataType), "Float");
        r.set_cell(Pub, 1, pub_col(publish_column::Dimension), "2");
        r.set_cell(Pub, 1, pub_col(publish_column::Position), "0");
        // Takes a snapshot of the program folder's file tree. The failed OK must leave it
        // unchanged, with no file and no partial write.
        const auto before = r.rig.home.tree();
        click(r.dialog, "Btn_OK");
        // Exactly one message, an error. The dialog stays open with the edits still in the cells.
        QCOMPARE(r.rig.prompter.errors(), QStringList{"Error row 1" + r.rig.msg(754)});
        QCOMPARE(r.rig.prompter.texts().size(), 1);
        QVERIFY(r.dialog->isVisible());
        QCOMPARE(r.rig.home.tree(), before);
        QCOMPARE(r.cell(Pub, 1, pub_col(publish_column::Dimension)), QString("2"));  // edits kept
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_Cancel");
    }

    void cancelEscapeAndTheCloseBoxAskBeforeEditsAreDiscarded() {
        EditorRig r;
        write_bytes(r.topic_file(), kHiddenFieldsFile);
        r.open();
        // The escape &lt; in the file reads back as "<" in the cell.
        QCOMPARE(r.cell(Pub, 1, pub_col(publish_column::InputTemplate)), QString("in <x>"));
        // Without edits nothing is asked.
        QTest::keyClick(&r.view(Pub), Qt::Key_Escape);
        QVERIFY(!r.dialog->isVisible());
        QVERIFY(r.rig.prompter.texts().isEmpty());

        struct Case {
            const char* how;
            std::function<void()> leave;
        };
        // Three ways of leaving: the Cancel button, Escape in the subscribe grid, and the window's
        // close box. Each must ask message 1200 before edits are lost.
        const Case cases[] = {
            {"Cancel", [&] { click(r.dialog, "Btn_Cancel"); }},
            {"Escape", [&] { QTest::keyClick(&r.view(Sub), Qt::Key_Escape); }},
            {"close box", [&] { r.dialog->close(); }},
        };
        for (const Case& c : cases) {
            // Each reopening loads the file again, so the "changed" cell from the previous case is
            // gone.
            r.open();
            r.set_cell(Sub, 1, 1, "changed");
            r.rig.prompter.clear();
            r.rig.prompter.answer_next(false);
            // The first attempt is answered No, which keeps the dialog and the edit. The second is
            // answered Yes, which closes it, and the file's bytes stay those of kHiddenFieldsFile.
            c.leave();
            QVERIFY2(r.dialog->isVisible(), c.how);  // No: the edits stay
            QCOMPARE(r.cell(Sub, 1, 1), QString("changed"));
            r.rig.prompter.answer_next(true);
            c.leave();
            QVERIFY2(!r.dialog->isVisible(), c.how);
            QCOMPARE(r.rig.prompter.texts(), QStringList(2, r.rig.msg(1200)));
            QCOMPARE(file_bytes(r.topic_file()), std::string(kHiddenFieldsFile));
        }

        // Escape in an open cell editor only takes back that cell.
        r.open();
        r.view(Pub).setFocus();
        r.view(Pub).go_to({1, 1});
        // "x" opens the cell editor. Escape there drops only that text: the cell reads "a/b" again
        // and the dialog stays open.
        QTest::keyClicks(&r.view(Pub), "x");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(r.dialog->isVisible());
        QCOMPARE(r.cell(Pub, 1, 1), QString("a/b"));

        r.open();
        QCOMPARE(r.cell(Pub, 1, 1), QString("a/b"));
        // OK with no edits writes the loaded tables back byte for byte, hidden fields and escapes
        // included.
        click(r.dialog, "Btn_OK");
        QVERIFY(!r.dialog->isVisible());
        QCOMPARE(QString::fromStdString(file_bytes(r.topic_file())), QString(kHiddenFieldsFile));
    }

    // A click on the cell that is already current, and typing at once (within the double-click
    // time): every character reaches that cell, and no key searches the grid for a row.
    void typingRightAfterAClickOnTheCurrentCellKeepsEveryKey() {
        EditorRig r;
        r.open();
        r.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(r.dialog));
        // If a key were taken as a search in the grid, "de" would jump to this row 1. Its value
        // staying "dew" and row 3 getting all of "def/y" shows every key went into the editor.
        r.set_cell(Pub, 1, 1, "dew");  // what a search for "de" would find
        EditGridView& v = r.view(Pub);
        v.setFocus();
        v.go_to({3, 1});
        QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, r.centre_of(Pub, 3, 1));
        // Keys are sent one at a time to the focused widget, as the first key moves the focus into
        // the cell editor.
        for (const char c : std::string("def/y")) QTest::keyClick(QApplication::focusWidget(), c);  // as typed
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Polled because the commit happens only once Return has been handled.
        QTRY_COMPARE(r.cell(Pub, 3, 1), QString("def/y"));  // Enter commits once the key is handled
        QCOMPARE(r.cell(Pub, 1, 1), QString("dew"));
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_Cancel");
    }

    void enterMovesOverShownColumnsWithTheJumpOption() {
        EditorRig r;
        r.open();
        EditGridView& v = r.view(Pub);
        v.setFocus();
        v.go_to({1, grid_column_of(publish_column::Position)});
        // With Opt_Jump_Field off, Return neither moves the current cell nor triggers the dialog's
        // OK button.
        QTest::keyClick(&v, Qt::Key_Return);  // option off: the current cell stays
        QCOMPARE(v.current_cell(), (GridCell{1, grid_column_of(publish_column::Position)}));
        QVERIFY(r.dialog->isVisible());  // and Enter does not confirm the dialog

        // The option is read from the settings at the moment Return is pressed, so no reopening is
        // needed.
        r.rig.state.settings.Opt_Jump_Field = true;
        QTest::keyClick(&v, Qt::Key_Return);
        // Return moves to the next shown column, Template after Position, jumping over hidden
        // columns. From the last row's Mnemonic cell it wraps to row 1, Topic.
        QCOMPARE(v.current_cell(), (GridCell{1, grid_column_of(publish_column::Template)}));
        v.go_to({1024, grid_column_of(publish_column::Mnemonic)});
        QTest::keyClick(&v, Qt::Key_Return);
        QCOMPARE(v.current_cell(), (GridCell{1, grid_column_of(publish_column::Topic)}));

        // Enter in an open cell editor commits the text, then moves on.
        QTest::keyClicks(&v, "x");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(v.current_cell(), (GridCell{1, grid_column_of(publish_column::Retained)}));
        QCOMPARE(r.cell(Pub, 1, 1), QString("x"));
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_Cancel");
    }
};

QTEST_MAIN(MqttSetTopicTest)
#include "mqtt_set_topic_test.moc"
