// The topic editor of the real program used as a spreadsheet: blocks and whole rows selected
// with the mouse and copied, every kind of edit undone and redone with the keys and the
// buttons, and a text found on the second page. Keys go to the widget with the focus, as a
// keyboard's keys do; the grids are compared whole after each step.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/project_store.h"
#include "mqtt_topics/grid_clipboard.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_csv_actions.h"
#include "mqtt_topics/gui/topic_edit_actions.h"
#include "mqtt_topics/gui/topic_editor_tools.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "shell/application.h"
#include "support/gui/gui_test_support.h"
#include "support/topic_rows.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;
using gui::EditGridView;

namespace {

constexpr auto Pub = TopicTableKind::Publish;
constexpr auto Sub = TopicTableKind::Subscribe;

std::size_t pub(std::size_t field) { return grid_column_of(field); }
std::size_t sub(std::size_t field) { return grid_column_of(field); }

std::vector<std::string> data_of(const GridModel& g) {
    std::vector<std::string> out;
    for (std::size_t r = 1; r <= g.last_row(); ++r) {
        for (std::size_t c = 1; c < g.column_count(); ++c) out.push_back(g.cell(r, c));
    }
    return out;
}

// The program with the project "Line 1" open: six publish rows, and a subscribe table whose
// row 40 is the only one naming a pump.
struct Editor {
    AppRig rig;
    TFMQTT_Set_Topic* dialog = nullptr;
    TopicTables tables;

    Editor() {
        rig.start();
        create_new_project(rig.state, "Line 1");
        for (int n = 1; n <= 6; ++n) {
            TopicRow row = mapped_row(tables.publish, "plant/t" + std::to_string(n), "0", "4");
            row[publish_column::Mnemonic] = "sensor " + std::to_string(n);
            row[publish_column::Retained] = "Y";
            tables.publish.append_row(row);
        }
        for (int n = 1; n <= 40; ++n) {
            TopicRow row = mapped_row(tables.subscribe, "plant/s" + std::to_string(n), "0", "2");
            row[subscribe_column::Mnemonic] = n == 40 ? "Pump station 7" : "valve " + std::to_string(n);
            tables.subscribe.append_row(row);
        }
        save_topic_file(rig.state.Topic_File, tables);
        dialog = &rig.app->topic_editor();
        dialog->show();
        dialog->activateWindow();
    }
    EditGridView& view(TopicTableKind kind) const { return dialog->grid_view(kind); }
    const GridModel& grid(TopicTableKind kind) const { return view(kind).grid_model().grid(); }
    std::string cell(TopicTableKind kind, std::size_t row, std::size_t column) const {
        return grid(kind).cell(row, column);
    }
    // A click on a data cell, with Shift or without.
    void click_cell(TopicTableKind kind, std::size_t row, std::size_t column,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        EditGridView& v = view(kind);
        const QModelIndex index = v.grid_model().index_of(row, column);
        v.scrollTo(index);
        QTest::mouseClick(v.viewport(), Qt::LeftButton, modifiers, v.visualRect(index).center());
    }
    // A click on a row's number.
    void click_row_number(TopicTableKind kind, std::size_t row) {
        QHeaderView* numbers = view(kind).verticalHeader();
        const int section = static_cast<int>(row) - 1;
        view(kind).scrollTo(view(kind).grid_model().index_of(row, 1));
        const QPoint at(numbers->width() / 2,
                        numbers->sectionViewportPosition(section) + numbers->sectionSize(section) / 2);
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }
    void undo_key() { press(Qt::Key_Z, Qt::ControlModifier); }
    void redo_key() { press(Qt::Key_Y, Qt::ControlModifier); }
    // Discards the edits and closes.
    void cancel() {
        rig.prompter.answer_next(true);
        click(dialog, "Btn_Cancel");
    }
};

}  // namespace

class TopicEditorSpreadsheetTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // A 3 x 4 block by click and Shift+click copies as tab-separated text, row by row; a click
    // on a row number selects the whole row, which copies every shown column.
    void aBlockAndAWholeRowCopyAsTabSeparatedText() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        e.click_cell(Pub, 2, pub(publish_column::Topic));
        e.click_cell(Pub, 4, pub(publish_column::DataType), Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), &e.view(Pub));
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(e.clipboard(), QString("plant/t2\tY\t0\tInt\r\n"
                                        "plant/t3\tY\t0\tInt\r\n"
                                        "plant/t4\tY\t0\tInt\r\n"));

        // Shift+arrows grow the block from the current cell.
        e.click_cell(Pub, 5, pub(publish_column::Dimension));
        press(Qt::Key_Right, Qt::ShiftModifier);
        press(Qt::Key_Down, Qt::ShiftModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(e.clipboard(), QString("4\t0\r\n4\t0\r\n"));

        e.click_row_number(Pub, 6);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(e.clipboard(), QString("plant/t6\tY\t0\tInt\t4\t0\t\t\t\t\t\tsensor 6\r\n"));
        // Ctrl+A: the whole table (1024 rows).
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(e.clipboard().count(QStringLiteral("\r\n")), 1024);
        QVERIFY(e.clipboard().startsWith("plant/t1\t"));
        e.cancel();
    }

    // A cell typed, a row deleted, a block pasted, cells cleared and a file imported: each
    // undone and redone, with the keys, the buttons and the context menu's way alike.
    void everyKindOfEditIsUndoneAndRedone() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        EditGridView& v = e.view(Pub);
        auto* undo = child<QPushButton>(e.dialog, "Btn_Undo");
        auto* redo = child<QPushButton>(e.dialog, "Btn_Redo");
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        const auto check = [&](const std::vector<std::string>& expected, const char* step) {
            if (data_of(e.grid(Pub)) != expected) QFAIL(step);
        };
        const std::vector<std::string> opened = data_of(e.grid(Pub));
        const std::vector<std::string> opened_sub = data_of(e.grid(Sub));

        // A cell edit.
        e.click_cell(Pub, 1, pub(publish_column::Mnemonic));
        type("edited");
        press(Qt::Key_Return);
        QTRY_VERIFY(!v.editing());
        QCOMPARE(e.cell(Pub, 1, pub(publish_column::Mnemonic)), std::string("edited"));
        const std::vector<std::string> edited = data_of(e.grid(Pub));
        QVERIFY(undo->isEnabled());
        e.undo_key();
        check(opened, "the typed cell undone");
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        e.redo_key();
        check(edited, "the typed cell redone");
        e.undo_key();
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // the other key of redo
        check(edited, "the typed cell redone with Ctrl+Shift+Z");

        // Delete Row on row 2.
        e.click_cell(Pub, 2, pub(publish_column::Topic));
        e.rig.prompter.answer_next(true);
        press(Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(e.cell(Pub, 2, pub(publish_column::Topic)), std::string("plant/t3"));
        const std::vector<std::string> deleted = data_of(e.grid(Pub));
        click(e.dialog, "Btn_Undo");
        check(edited, "Delete Row undone");
        QCOMPARE(v.current_cell().row, std::size_t{2});
        click(e.dialog, "Btn_Redo");
        check(deleted, "Delete Row redone");

        // A block pasted over rows holding data (one question).
        QGuiApplication::clipboard()->setText("pasted/a\r\npasted/b\r\n");
        e.click_cell(Pub, 3, pub(publish_column::Topic));
        e.rig.prompter.answer_next(true);
        press(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.cell(Pub, 4, pub(publish_column::Topic)), std::string("pasted/b"));
        const std::vector<std::string> pasted = data_of(e.grid(Pub));
        e.undo_key();
        check(deleted, "the paste undone");
        e.redo_key();
        check(pasted, "the paste redone");

        // A block cleared with Delete, then with Backspace.
        e.click_cell(Pub, 1, pub(publish_column::Topic));
        e.click_cell(Pub, 2, pub(publish_column::QoS), Qt::ShiftModifier);
        press(Qt::Key_Delete);
        QCOMPARE(e.cell(Pub, 1, pub(publish_column::Topic)), std::string());
        QCOMPARE(e.cell(Pub, 2, pub(publish_column::QoS)), std::string());
        QCOMPARE(e.cell(Pub, 2, pub(publish_column::DataType)), std::string("Int"));
        QVERIFY(!v.editing());
        const std::vector<std::string> cleared = data_of(e.grid(Pub));
        e.undo_key();
        check(pasted, "the clear undone");
        e.redo_key();
        check(cleared, "the clear redone");
        e.click_cell(Pub, 5, pub(publish_column::Mnemonic));
        press(Qt::Key_Backspace);
        QCOMPARE(e.cell(Pub, 5, pub(publish_column::Mnemonic)), std::string());
        e.undo_key();
        check(cleared, "the Backspace undone");

        // An import replacing the table (after its question).
        const fs::path csv = e.rig.home / "new.csv";
        write_bytes(csv, "Topic,QoS,DataType,Dimension,Position\r\nimported/1,1,Float,4,8\r\n");
        gui::TopicCsvActions& actions = e.dialog->findChild<gui::TopicEditorTools*>()->csv();
        actions.set_file_chooser([&](QWidget*, bool, const QString&, const QString&, const QString&) {
            return QString::fromStdString(csv.string());
        });
        e.rig.prompter.answer_next(true);
        click(e.dialog, "Btn_ImportCSV");
        QTRY_COMPARE(e.cell(Pub, 1, pub(publish_column::Topic)), std::string("imported/1"));
        QTRY_VERIFY(!actions.importing());
        QCOMPARE(e.cell(Pub, 2, pub(publish_column::Topic)), std::string());
        const std::vector<std::string> imported = data_of(e.grid(Pub));
        v.setFocus();
        e.undo_key();
        check(cleared, "the import undone");
        e.redo_key();
        check(imported, "the import redone");

        // Back through every step to the opening: the subscribe table was never touched.
        while (undo->isEnabled()) click(e.dialog, "Btn_Undo");
        check(opened, "everything undone");
        QVERIFY(data_of(e.grid(Sub)) == opened_sub);
        QVERIFY(!e.dialog->editor().changed());
        click(e.dialog, "Btn_Cancel");  // nothing to discard: no question
        QVERIFY(!e.dialog->isVisible());

        // A new opening starts without steps.
        e.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(e.dialog));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        click(e.dialog, "Btn_Cancel");
    }

    // The grid's context menu offers the same: its Clear Cells empties the selected block, and
    // its Undo takes that back; Undo is offered only when there is a step.
    void theContextMenuClearsAndUndoes() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        e.click_cell(Pub, 3, pub(publish_column::Topic));
        e.click_cell(Pub, 4, pub(publish_column::Topic), Qt::ShiftModifier);
        const std::vector<std::string> opened = data_of(e.grid(Pub));
        gui::TopicEditActions& actions = e.dialog->edit_actions();
        const auto item = [](QMenu* menu, const QString& text) -> QAction* {
            for (QAction* a : menu->actions()) {
                if (a->text().remove('&') == text) return a;
            }
            return nullptr;
        };
        EditGridView& v = e.view(Pub);
        const QPoint inside = v.visualRect(v.grid_model().index_of(4, pub(publish_column::Topic))).center();
        QMenu* menu = actions.context_menu(Pub, inside);
        QVERIFY(item(menu, "Undo") != nullptr);
        QVERIFY(!item(menu, "Undo")->isEnabled());
        item(menu, "Clear Cells")->trigger();
        delete menu;
        QCOMPARE(e.cell(Pub, 3, pub(publish_column::Topic)), std::string());
        QCOMPARE(e.cell(Pub, 4, pub(publish_column::Topic)), std::string());
        QCOMPARE(e.cell(Pub, 5, pub(publish_column::Topic)), std::string("plant/t5"));
        menu = actions.context_menu(Pub, inside);
        QVERIFY(item(menu, "Undo")->isEnabled());
        item(menu, "Undo")->trigger();
        delete menu;
        QVERIFY(data_of(e.grid(Pub)) == opened);
        click(e.dialog, "Btn_Cancel");
    }

    // Ctrl+F on the second page finds the text there and lands on it; Enter finds the next
    // one, wrapping; a text held nowhere says so and leaves the current cell.
    void ctrlFFindsATextOnTheSecondPageAndLandsOnIt() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        press(Qt::Key_Tab, Qt::ControlModifier);  // the subscribe page
        auto* pages = child<QTabWidget>(e.dialog, "PageControl1");
        QCOMPARE(pages->currentWidget(), child<QWidget>(e.dialog, "TS_MQTT_Subscribe"));
        press(Qt::Key_F, Qt::ControlModifier);
        auto* find = child<QLineEdit>(e.dialog, "E_Find");
        QCOMPARE(QApplication::focusWidget(), find);
        type("pump");
        press(Qt::Key_Return);
        const GridCell pump{40, sub(subscribe_column::Mnemonic)};
        QCOMPARE(e.view(Sub).current_cell(), pump);
        QVERIFY(
            e.view(Sub).visualRect(e.view(Sub).currentIndex()).intersects(e.view(Sub).viewport()->rect()));
        press(Qt::Key_Return);  // the only one: found again
        QCOMPARE(e.view(Sub).current_cell(), pump);
        QCOMPARE(e.view(Pub).current_cell(),
                 (GridCell{1, pub(publish_column::Topic)}));  // the other page untouched

        // "valve 1" is in rows 1 and 10 to 19: the next from row 1 is row 10, and on.
        find->clear();
        type("valve 1");
        e.view(Sub).go_to({1, sub(subscribe_column::Topic)});
        press(Qt::Key_Return);
        QCOMPARE(e.view(Sub).current_cell(), (GridCell{1, sub(subscribe_column::Mnemonic)}));
        press(Qt::Key_Return);
        QCOMPARE(e.view(Sub).current_cell(), (GridCell{10, sub(subscribe_column::Mnemonic)}));

        find->clear();
        type("boiler");
        press(Qt::Key_Return);
        QCOMPARE(e.view(Sub).current_cell(), (GridCell{10, sub(subscribe_column::Mnemonic)}));
        QCOMPARE(child<QLabel>(e.dialog, "L_FindResult")->text(), QString("Not found: \"boiler\""));
        press(Qt::Key_Escape);  // back to the grid, not Cancel
        QCOMPARE(QApplication::focusWidget(), &e.view(Sub));
        QVERIFY(e.dialog->isVisible());
        click(e.dialog, "Btn_Cancel");
    }
};

QTEST_MAIN(TopicEditorSpreadsheetTest)
#include "topic_editor_spreadsheet_test.moc"
