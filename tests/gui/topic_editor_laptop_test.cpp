// The topic editor's import error list on a laptop's 1366 x 768 screen: thirty errors fit with
// the window's button on the screen, and a click on a line makes that row and column of the
// grid current.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

#include <filesystem>
#include <string>

#include "app/project_store.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_csv_actions.h"
#include "mqtt_topics/gui/topic_editor_tools.h"
#include "mqtt_topics/topic_grid.h"
#include "shell/application.h"
#include "support/gui/gui_test_support.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

class TopicEditorLaptopTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void thirtyImportErrorsFitTheScreenAndAClickGoesToTheCell() {
        AppRig rig;
        rig.start();
        create_new_project(rig.state, "Line 1");
        TFMQTT_Set_Topic& editor = rig.app->topic_editor();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        const QRect screen = editor.screen()->availableGeometry();
        QCOMPARE(editor.screen()->geometry().height(), 768);

        // Fifteen rows with two failing checks each; the first template spans three lines, so
        // from there on the line of the file and the row differ.
        std::string csv = "Topic,QoS,DataType,Dimension,Position,Template\r\n";
        csv += "ok/0,1,String,4,0,\"{\r\n$VALUE$\r\n}\"\r\n";
        for (int n = 1; n <= 15; ++n) csv += "bad/" + std::to_string(n) + ",9,Int,4,1440,\r\n";
        const fs::path file = rig.home / "thirty.csv";
        write_bytes(file, csv);
        gui::TopicCsvActions& actions = editor.findChild<gui::TopicEditorTools*>()->csv();
        actions.set_file_chooser([&](QWidget*, bool, const QString&, const QString&, const QString&) {
            return QString::fromStdString(file.string());
        });
        click(&editor, "Btn_ImportCSV");
        QDialog* errors = nullptr;
        QTRY_VERIFY((errors = editor.findChild<QDialog*>("ImportErrors")) != nullptr && errors->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(errors));

        auto* list = child<QListWidget>(errors, "LB_ImportErrors");
        QCOMPARE(list->count(), 30);
        QCOMPARE(list->item(0)->text(), QString("line 5 (row 2), column QoS: ") + rig.msg(1240));
        QCOMPARE(list->item(29)->text(),
                 QString("line 19 (row 16), column Position: ") + rig.msg(756) + "1439");
        // The whole window on the screen, its button too; the list scrolls instead.
        QVERIFY2(screen.contains(errors->frameGeometry()),
                 qPrintable(QString("window %1,%2 %3x%4 on a screen of %5x%6")
                                .arg(errors->frameGeometry().x())
                                .arg(errors->frameGeometry().y())
                                .arg(errors->frameGeometry().width())
                                .arg(errors->frameGeometry().height())
                                .arg(screen.width())
                                .arg(screen.height())));
        auto* close = child<QPushButton>(errors, "Btn_Close");
        QVERIFY(close->isVisible());
        QVERIFY(errors->rect().contains(QRect(close->mapTo(errors, QPoint(0, 0)), close->size())));
        QVERIFY(list->verticalScrollBar()->maximum() > 0);

        // A click on the 26th line (row 14, Position) makes that cell current in the grid.
        QListWidgetItem* item = list->item(25);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(item).center());
        gui::EditGridView& grid = editor.grid_view(TopicTableKind::Publish);
        QCOMPARE(grid.current_cell(), (GridCell{14, grid_column_of(publish_column::Position)}));
        QVERIFY(grid.visualRect(grid.currentIndex()).intersects(grid.viewport()->rect()));
        QCOMPARE(grid.grid_model().grid().cell(2, grid_column_of(publish_column::Topic)),
                 std::string());  // nothing imported

        // Closing the editor closes the list with it.
        click(&editor, "Btn_Cancel");
        QVERIFY(!errors->isVisible());
    }
};

TESSERA_QTEST_MAIN_ON_SCREEN(TopicEditorLaptopTest, 1366, 768)
#include "topic_editor_laptop_test.moc"
