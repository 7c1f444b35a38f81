// The topic editor's Data Map window, CSV export and import, and the system clipboard in its
// grids, as the application builds them, on a project in a fresh program folder.
#include <QApplication>
#include <QCheckBox>
#include <QProgressDialog>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QListWidget>
#include <QtTest>

#include <filesystem>
#include <future>
#include <string>

#include "app/project_store.h"
#include "lang/message_table.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_csv_actions.h"
#include "mqtt_topics/gui/topic_editor_tools.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_csv_import.h"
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

// Pub and Sub shorten the table kind that every helper call and check below passes.
constexpr auto Pub = TopicTableKind::Publish;
constexpr auto Sub = TopicTableKind::Subscribe;

// The application with the project "Line 1" active and a topic file: three publish rows, and
// two subscribe rows writing the same bytes.
struct EditorRig {
    // The running application; the tests reach its state, home folder, prompter and message texts
    // through it.
    AppRig rig;
    TFMQTT_Set_Topic* dialog = nullptr;
    // The rows as written to the topic file, kept as the baseline that later exports are compared
    // with; edits made in the grid never change it.
    TopicTables tables;

    // The topic file is saved before the editor is first shown, so open() finds these rows in the
    // grids: publish row 1 reads "p/1" until an import replaces it.
    EditorRig() {
        rig.start();
        create_new_project(rig.state, "Line 1");
        dialog = &rig.app->topic_editor();
        tables.publish.append_row(mapped_row(tables.publish, "p/1", "0", "4"));
        tables.publish.append_row(mapped_row(tables.publish, "p/2", "4", "2"));
        tables.publish.append_row(mapped_row(tables.publish, "p/3", "100", "8"));
        // The last two arguments are Position and Dimension: s/1 covers bytes 10 to 13 and s/2
        // covers bytes 12 and 13, so the two overlap and give the subscribe table its starting
        // warning.
        tables.subscribe.append_row(mapped_row(tables.subscribe, "s/1", "10", "4"));
        tables.subscribe.append_row(mapped_row(tables.subscribe, "s/2", "12", "2"));
        save_topic_file(rig.state.Topic_File, tables);
    }
    // The window has to be exposed before mouse clicks and key sequences can reach its widgets.
    void open() {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    // Looks the tools object up among the editor's children at each call instead of holding a
    // pointer to it.
    gui::TopicEditorTools& tools() const { return *dialog->findChild<gui::TopicEditorTools*>(); }
    EditGridView& view(TopicTableKind kind) const { return dialog->grid_view(kind); }
    // Reads the model behind the view, so checks see what the grid holds now, whether saved or
    // not.
    GridModel& grid(TopicTableKind kind) const { return view(kind).grid_model().grid(); }
    // Takes the 1-based row number the grid shows and subtracts one for the model, so row 4
    // becomes model row 3. It goes through setData with the edit role, as a typed edit does, so
    // the map and the warning line react to it.
    void set_cell(TopicTableKind kind, std::size_t row, std::size_t field, const QString& text) {
        QAbstractItemModel& m = *view(kind).model();
        m.setData(m.index(static_cast<int>(row) - 1, static_cast<int>(grid_column_of(field))), text, Qt::EditRole);
    }
    // Switches PageControl1 to the publish or subscribe page by the page's object name.
    void show_page(TopicTableKind kind) {
        child<QTabWidget>(dialog, "PageControl1")
            ->setCurrentWidget(child<QWidget>(dialog, kind == Pub ? "TS_MQTT_Publish" : "TS_MQTT_Subscribe"));
    }
    // The view gets focus first so that the platform's binding for the standard key, such as copy
    // or paste, reaches that grid.
    void key(TopicTableKind kind, QKeySequence::StandardKey which) {
        const QKeySequence sequence(which);
        view(kind).setFocus();
        QTest::keySequence(&view(kind), sequence);
    }
};

}  // namespace

// Each slot builds its own EditorRig, so every test starts from a fresh program folder and
// project.
class TopicEditorToolsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each slot; pending modal actions are cancelled first, then a window
    // that a test left open fails that test.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void dataMapOpensFromTheEditorFollowsTheGridAndSelectsAClickedRow() {
        EditorRig r;
        r.open();
        QCOMPARE(child<QPushButton>(r.dialog, "Btn_DataMap")->text(), r.rig.msg(1150));
        click(r.dialog, "Btn_DataMap");
        gui::DataMapWindow& map = r.tools().data_map();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        // One segment per table row: three for publish and two for subscribe. The first subscribe
        // segment is flagged because s/1 and s/2 share bytes 12 and 13.
        QCOMPARE(map.bar(Pub).segments().size(), std::size_t{3});
        QCOMPARE(map.bar(Sub).segments().size(), std::size_t{2});
        QVERIFY(map.bar(Sub).segments()[0].warning);

        // An edit in the grid shows at once, without saving.
        r.set_cell(Pub, 4, publish_column::Topic, "p/4");
        // Position 1438 with Dimension 4 runs to byte 1441; the new last segment for this row is
        // the one checked for a warning.
        r.set_cell(Pub, 4, publish_column::Position, "1438");
        r.set_cell(Pub, 4, publish_column::Dimension, "4");
        // QTRY waits because the map may redraw after the edit rather than during it; the unsaved
        // fourth row already counts.
        QTRY_COMPARE(map.bar(Pub).segments().size(), std::size_t{4});
        QVERIFY(map.bar(Pub).segments().back().warning);

        // A click on the second subscribe row's segment selects it on the subscribe page.
        gui::DataAreaBar& out = map.bar(Sub);
        // Finds the subscribe segment of row 2 so that the click lands at the centre of its
        // rectangle.
        const auto segment = std::find_if(out.segments().begin(), out.segments().end(),
                                          [](const auto& s) { return s.row == 2; });
        QTest::mouseClick(&out, Qt::LeftButton, {}, segment->rect.center().toPoint());
        // The click on a subscribe segment brings the subscribe page forward and makes its row
        // current.
        QCOMPARE(child<QTabWidget>(r.dialog, "PageControl1")->currentWidget()->objectName(),
                 QString("TS_MQTT_Subscribe"));
        QCOMPARE(r.view(Sub).current_cell().row, std::size_t{2});

        // Snapshot of the file; the Cancel below, answered with discard, must leave these bytes
        // unchanged.
        const std::string before = read_bytes(r.rig.state.Topic_File);
        // Queues the answer for the next question the prompter gets, here the one Cancel asks
        // about unsaved edits.
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
        QVERIFY(!map.isVisible());
        QCOMPARE(read_bytes(r.rig.state.Topic_File), before);
    }

    void theWarningCountInTheButtonPanelFollowsTheTablesAndOpensTheMap() {
        EditorRig r;
        r.open();
        QPushButton& line = r.tools().warnings_line();
        QCOMPARE(line.objectName(), QString("Btn_MapWarnings"));
        // QTRY waits for the line to appear. With the single subscribe overlap it shows message
        // 1206; after the fourth publish row adds a second warning it shows message 1205 with the
        // count 2.
        QTRY_VERIFY(line.isVisible());  // the two subscribe rows write the same bytes
        QCOMPARE(line.text(), r.rig.msg(1206));
        r.set_cell(Pub, 4, publish_column::Topic, "p/4");
        r.set_cell(Pub, 4, publish_column::Position, "1438");
        r.set_cell(Pub, 4, publish_column::Dimension, "4");
        QTRY_COMPARE(line.text(), r.rig.msg(1205).replace("%1", "2"));

        QTest::mouseClick(&line, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(&r.tools().data_map()));

        // Moving p/4 to bytes 8 to 11 and s/2 to bytes 20 and 21 clears both overlaps, so the line
        // hides again.
        r.set_cell(Pub, 4, publish_column::Position, "8");
        r.set_cell(Sub, 2, subscribe_column::Position, "20");
        QTRY_VERIFY(!line.isVisible());
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
    }

    void exportWritesTheGridAndImportReplacesItUntilCancel() {
        EditorRig r;
        r.open();
        gui::TopicCsvActions& csv = r.tools().csv();
        QString asked_start;
        QString answer;
        // The chooser stub records the start path it is offered and returns whatever answer holds
        // at that moment.
        csv.set_file_chooser([&](QWidget*, bool, const QString&, const QString& start, const QString&) {
            asked_start = start;
            return answer;
        });
        const fs::path exported = r.rig.home / "pub.csv";
        answer = QString::fromStdString(exported.string());
        // Edited but not saved: the export must write the grid, not the file.
        r.set_cell(Pub, 2, publish_column::Mnemonic, "not saved yet; \"quoted\"");
        click(r.dialog, "Btn_ExportCSV");
        // TopicTable counts rows from 0, so index 1 here is grid row 2.
        TopicTable expected = r.tables.publish;
        expected.set_cell(1, publish_column::Mnemonic, "not saved yet; \"quoted\"");
        QCOMPARE(read_bytes(exported), topic_csv_text(expected));
        // The chooser's first suggestion is the project name followed by "_publish.csv".
        QVERIFY(asked_start.endsWith("Line 1_publish.csv"));

        // A row after the table's end is not exported, and the export says so.
        r.set_cell(Pub, 6, publish_column::Mnemonic, "after the end");
        // Row 6 lies after empty rows 4 and 5, so it is left out: the file bytes stay those of the
        // first export, and the notice fills in the page name and the numbers 1 and 4.
        click(r.dialog, "Btn_ExportCSV");
        QCOMPARE(read_bytes(exported), topic_csv_text(expected));
        QCOMPARE(r.rig.prompter.texts(),
                 QStringList{r.rig.msg(1251).replace("%1", "[MQTT Publish]").replace("%2", "1").replace("%3", "4")});

        // A file with two bad rows: every error listed, the grid unchanged.
        const std::string before = read_bytes(r.rig.state.Topic_File);
        const fs::path bad = r.rig.home / "bad.csv";
        write_bytes(bad, "Topic;QoS;DataType;Dimension;Position\r\nx;1;Int;3;0\r\ny;1;;1;0\r\n");
        answer = QString::fromStdString(bad.string());
        click(r.dialog, "Btn_ImportCSV");
        QDialog* errors = nullptr;  // a window of its own, made once the worker is done
        QTRY_VERIFY((errors = r.dialog->findChild<QDialog*>("ImportErrors")) != nullptr && errors->isVisible());
        QCOMPARE(child<QLabel>(errors, "L_ImportHeading")->text(),
                 QString("The file \"bad.csv\" was not imported; nothing changed:"));
        QStringList lines;
        auto* list = child<QListWidget>(errors, "LB_ImportErrors");
        for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
        QCOMPARE(lines, (QStringList{"line 2 (row 1), column Dimension: " + r.rig.msg(753),
                                     "line 3 (row 2), column DataType: " + r.rig.msg(752)}));
        // Import errors go to their own list window and never to the prompter's error boxes.
        QVERIFY(r.rig.prompter.errors().isEmpty());
        click(errors, "Btn_Close");
        QVERIFY(!errors->isVisible());
        // Showing the old list again lets the next import be seen to close it.
        errors->show();  // a new import starts by closing the old list
        QCOMPARE(QString::fromStdString(r.grid(Pub).cell(1, grid_column_of(kTopicColumn))), QString("p/1"));
        // Once a file has been chosen, the chooser starts in that file's folder rather than at the
        // suggested file name.
        QCOMPARE(asked_start, QString::fromStdString(r.rig.home.path().string()));  // the folder last used

        // A good file replaces the grid after the question; Cancel then leaves the file as it was.
        const fs::path good = r.rig.home / "good.csv";
        // The file starts with a UTF-8 byte order mark, and the "Topic" header must still be
        // recognised behind it.
        write_bytes(good, "\xEF\xBB\xBFTopic,QoS,DataType,Dimension,Position\r\nnew/1,2,Float,4,20\r\n");
        answer = QString::fromStdString(good.string());
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_ImportCSV");
        // The replace question carries the number of imported rows, here 1.
        QTRY_COMPARE(r.rig.prompter.texts().last(), r.rig.msg(1186).replace("%1", "1"));
        QVERIFY(!errors->isVisible());
        // The question's default answer is No, so pressing Return keeps the table.
        QVERIFY2(r.rig.prompter.shown().back().default_no, "Return keeps the table");
        QCOMPARE(QString::fromStdString(r.grid(Pub).cell(1, grid_column_of(kTopicColumn))), QString("new/1"));
        // The import replaces the whole publish table, so old row 2 is empty now, and the
        // subscribe table keeps its rows.
        QCOMPARE(QString::fromStdString(r.grid(Pub).cell(2, grid_column_of(kTopicColumn))), QString());
        QCOMPARE(QString::fromStdString(r.grid(Sub).cell(1, grid_column_of(kTopicColumn))), QString("s/1"));
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
        // The import lives only in the grid until saved, so Cancel with discard leaves the topic
        // file as it was.
        QCOMPARE(read_bytes(r.rig.state.Topic_File), before);
    }

    void exportSafeForSpreadsheetsEscapesFormulaCells() {
        EditorRig r;
        r.open();
        gui::TopicCsvActions& csv = r.tools().csv();
        const fs::path exported = r.rig.home / "safe.csv";
        csv.set_file_chooser([&](QWidget*, bool, const QString&, const QString&, const QString&) {
            return QString::fromStdString(exported.string());
        });
        r.set_cell(Pub, 1, publish_column::Mnemonic, "=1+1");
        auto* safe = child<QCheckBox>(r.dialog, "CB_SafeForSpreadsheets");
        // The check box starts unticked; ticked, a cell starting with "=" is written behind an
        // apostrophe, as the ",'=1+1," search checks.
        QCOMPARE(safe->text(), r.rig.msg(1353));
        QVERIFY(!safe->isChecked());
        safe->setChecked(true);
        click(r.dialog, "Btn_ExportCSV");
        TopicTable expected = r.tables.publish;
        expected.set_cell(0, publish_column::Mnemonic, "=1+1");
        // The expected text comes from the same CSV writer with the spreadsheet option turned on.
        QCOMPARE(read_bytes(exported), topic_csv_text(expected, {true}));
        QVERIFY(read_bytes(exported).find(",'=1+1,") != std::string::npos);
        r.rig.prompter.answer_next(true);  // discard the edit
        click(r.dialog, "Btn_Cancel");
    }

    // The file is read on a worker thread: the editor stays locked, and a progress window
    // shows once it takes longer than 200 ms, until the rows arrive.
    void aSlowImportLocksTheEditorAndShowsItsProgress() {
        EditorRig r;
        r.open();
        gui::TopicCsvActions& csv = r.tools().csv();
        const fs::path file = r.rig.home / "slow.csv";
        write_bytes(file, "Topic,QoS,DataType,Dimension,Position\r\nslow/1,1,Int,4,0\r\n");
        csv.set_file_chooser([&](QWidget*, bool, const QString&, const QString&, const QString&) {
            return QString::fromStdString(file.string());
        });
        // The reader blocks on the worker thread until release is set. The shared future is
        // captured by value so the reader can be copied without losing it.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        csv.set_csv_reader([released](std::string_view bytes, TopicTableKind kind) {
            released.wait();
            return import_topic_csv(bytes, kind);
        });
        // Queued for the replace question that comes only after the rows arrive.
        r.rig.prompter.answer_next(true);
        click(r.dialog, "Btn_ImportCSV");
        // Straight after the click the import is running and the whole editor is disabled.
        QVERIFY(csv.importing());
        QVERIFY(!r.dialog->isEnabled());
        QProgressDialog* progress = nullptr;
        // The progress window shows only after 200 ms, so QTRY waits for it while the reader is
        // still blocked.
        QTRY_VERIFY((progress = r.dialog->findChild<QProgressDialog*>("ImportProgress")) != nullptr &&
                    progress->isVisible());
        QCOMPARE(progress->labelText(), r.rig.msg(1355));
        // Unblocks the reader; the rows then arrive on the GUI side, the editor is enabled again
        // and the progress window hides.
        release.set_value();
        QTRY_VERIFY(!csv.importing());
        QVERIFY(r.dialog->isEnabled());
        QVERIFY(!progress->isVisible());
        QCOMPARE(QString::fromStdString(r.grid(Pub).cell(1, grid_column_of(kTopicColumn))), QString("slow/1"));
        r.rig.prompter.answer_next(true);  // discard the import
        click(r.dialog, "Btn_Cancel");
    }

    void copyOfThreeRowsPastedOverDataAsksOnce() {
        EditorRig r;
        r.open();
        // Rows 10 to 12 hold data, so the paste there must ask before overwriting.
        for (std::size_t row = 10; row <= 12; ++row) r.set_cell(Pub, row, publish_column::Topic, "old");
        EditGridView& v = r.view(Pub);
        const QAbstractItemModel& m = *v.model();
        // Model rows 0 to 2 are grid rows 1 to 3, selected across every column.
        v.selectionModel()->select(QItemSelection(m.index(0, 0), m.index(2, m.columnCount() - 1)),
                                   QItemSelectionModel::ClearAndSelect);
        r.key(Pub, QKeySequence::Copy);
        const QString copied = QGuiApplication::clipboard()->text();
        // One tab-separated line per row, each ended by CRLF, starting with row 1's topic.
        QCOMPARE(copied.count("\r\n"), 3);
        QVERIFY(copied.startsWith("p/1\t"));

        v.go_to({10, grid_column_of(kTopicColumn)});
        r.rig.prompter.answer_next(true);
        r.key(Pub, QKeySequence::Paste);
        // A single question covers the whole three-row paste, not one per row.
        QCOMPARE(r.rig.prompter.texts(), QStringList{r.rig.msg(1100)});
        for (std::size_t row = 0; row < 3; ++row) {
            // Only the shown data columns are compared between the copied rows and the pasted
            // ones.
            for (const std::size_t c : r.grid(Pub).shown_data_columns()) {
                QCOMPARE(r.grid(Pub).cell(10 + row, c), r.grid(Pub).cell(1 + row, c));
            }
        }
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
    }

    void aPastePastRow1024IsRefused() {
        EditorRig r;
        r.open();
        r.show_page(Sub);
        QGuiApplication::clipboard()->setText("a\t0\r\nb\t1\r\nc\t2\r\n");
        // Pasting three rows at row 1023 would need rows 1023 to 1025; with row 1025 past row 1024
        // the paste is refused as a whole and writes neither row 1023 nor row 1024.
        r.set_cell(Sub, 1024, subscribe_column::Topic, "last");
        r.view(Sub).go_to({1023, grid_column_of(kTopicColumn)});
        r.key(Sub, QKeySequence::Paste);
        QCOMPARE(r.rig.prompter.errors(), QStringList{r.rig.msg(1188)});
        QCOMPARE(r.grid(Sub).cell(1023, grid_column_of(kTopicColumn)), std::string());
        QCOMPARE(r.grid(Sub).cell(1024, grid_column_of(kTopicColumn)), std::string("last"));
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
    }

    // Cells copied from a spreadsheet: "TRUE" ticks a check box, a QoS of 1000 refuses the
    // whole paste in one box naming the cell.
    void aPasteTakesOnlyWhatTheCellsEditorCouldGive() {
        EditorRig r;
        r.open();
        const std::size_t on_change = grid_column_of(publish_column::OnChange);
        const std::size_t qos = grid_column_of(publish_column::QoS);
        // The paste starts at OnChange: "TRUE" becomes "Y" there and "no" becomes "N" in the next
        // column, OnCMD.
        QGuiApplication::clipboard()->setText("TRUE\tno\r\n");
        r.view(Pub).go_to({6, on_change});
        r.key(Pub, QKeySequence::Paste);
        QCOMPARE(r.grid(Pub).cell(6, on_change), std::string("Y"));
        QCOMPARE(r.grid(Pub).cell(6, grid_column_of(publish_column::OnCMD)), std::string("N"));

        // QoS 1000 is refused, so "Int" is not written to DataType either; one error box holds
        // message 1249 and a line naming row 7 and the QoS column.
        QGuiApplication::clipboard()->setText("1000\tInt\r\n");
        r.view(Pub).go_to({7, qos});
        r.key(Pub, QKeySequence::Paste);
        QCOMPARE(r.rig.prompter.errors(),
                 QStringList{r.rig.msg(1249) + "\nrow 7, column QoS: " + r.rig.msg(1248).replace("%1", "1000")});
        QCOMPARE(r.grid(Pub).cell(7, qos), std::string());
        QCOMPARE(r.grid(Pub).cell(7, grid_column_of(publish_column::DataType)), std::string());
        r.rig.prompter.answer_next(true);  // discard the edits
        click(r.dialog, "Btn_Cancel");
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, calling cleanup after
// every one.
QTEST_MAIN(TopicEditorToolsTest)
#include "topic_editor_tools_test.moc"
