// The Data Map on an office's 1280 x 1024 screen: it opens beside the topic editor, covering
// none of it, and its zoom makes a 2-byte field wide enough to click and label.
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QWheelEvent>
#include <QtTest>

#include <string>

#include "app/project_store.h"
#include "mqtt_topics/gui/data_area_bar.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_editor_tools.h"
#include "mqtt_topics/topic_file.h"
#include "shell/application.h"
#include "support/gui/gui_test_support.h"
#include "support/topic_rows.h"

using namespace tessera;
using namespace tessera::testing;

namespace {

QString rect_text(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The segment of a row on a bar.
QRectF segment_of(const gui::DataAreaBar& bar, std::size_t row) {
    for (const auto& s : bar.segments()) {
        if (s.row == row) return s.rect;
    }
    return {};
}

void wheel(QWidget* target, QPointF at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

}  // namespace

class DataMapPlacementTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void theMapOpensBesideTheEditorAndZoomWidensATwoByteField() {
        AppRig rig;
        rig.start();
        create_new_project(rig.state, "Line 1");
        // Rows at bytes 0 to 3, 4 to 5 and 100 to 107.
        TopicTables tables;
        tables.publish.append_row(mapped_row(tables.publish, "p/float", "0", "4"));
        tables.publish.append_row(mapped_row(tables.publish, "p/word", "4", "2"));
        tables.publish.append_row(mapped_row(tables.publish, "p/long", "100", "8"));
        save_topic_file(rig.state.Topic_File, tables);
        TFMQTT_Set_Topic& editor = rig.app->topic_editor();
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QCOMPARE(editor.screen()->geometry().size(), QSize(1280, 1024));

        click(&editor, "Btn_DataMap");
        gui::DataMapWindow& map = editor.findChild<gui::TopicEditorTools*>()->data_map();
        QVERIFY(QTest::qWaitForWindowExposed(&map));
        const QRect screen = editor.screen()->availableGeometry();
        QVERIFY2(!map.frameGeometry().intersects(editor.frameGeometry()),
                 qPrintable("map " + rect_text(map.frameGeometry()) + " over editor " +
                            rect_text(editor.frameGeometry())));
        QVERIFY2(screen.contains(map.frameGeometry()), qPrintable("map " + rect_text(map.frameGeometry())));
        QVERIFY(map.width() >= 400);

        // A new project's PLC exchanges fewer input bytes than the area holds: the scale
        // spans those at first, where 2 bytes are a few pixels.
        gui::DataAreaBar& bar = map.bar(TopicTableKind::Publish);
        QVERIFY(bar.area().exchanged > 108 && bar.area().exchanged < 1440);
        QCOMPARE(bar.span(), (ByteSpan{0, bar.area().exchanged}));
        QVERIFY(segment_of(bar, 2).width() < 12);

        // "Fit Used Bytes": bytes 0 to 107 fill the bar.
        click(&map, "Btn_FitUsedBytes");
        QCOMPARE(bar.span(), (ByteSpan{0, 108}));
        QVERIFY2(segment_of(bar, 2).width() >= 12, qPrintable(QString::number(segment_of(bar, 2).width())));
        // The map follows an edit without losing the zoom.
        editor.editor().edit_cell(TopicTableKind::Publish, {1, 1}, "p/renamed");
        editor.grid_view(TopicTableKind::Publish).grid_model().rows_changed(1);
        QTRY_COMPARE(bar.area().rows.front().topic, std::string("p/renamed"));
        QCOMPARE(bar.span(), (ByteSpan{0, 108}));

        // The wheel: out to the whole area, then in around byte 5 until 2 bytes take 12 pixels.
        bar.set_span({0, 1440});
        const double at_byte5 = segment_of(bar, 2).center().x();
        for (int i = 0; i < 12 && segment_of(bar, 2).width() < 12; ++i) wheel(&bar, {at_byte5, 10}, 2);
        QVERIFY2(segment_of(bar, 2).width() >= 12, qPrintable(QString::number(segment_of(bar, 2).width())));
        QVERIFY(bar.span().first <= 4 && bar.span().end >= 6);  // the field stayed in sight
        wheel(&bar, {at_byte5, 10}, -40);
        QCOMPARE(bar.span(), (ByteSpan{0, 1440}));

        rig.prompter.answer_next(true);  // the renamed topic is discarded
        click(&editor, "Btn_Cancel");
        QVERIFY(!map.isVisible());
    }
};

TESSERA_QTEST_MAIN_ON_SCREEN(DataMapPlacementTest, 1280, 1024)
#include "data_map_placement_test.moc"
