// The Data Map window on its own: a segment per mapped row in stacked lanes, warnings in red,
// the pointer's tooltip, and clicks that report the row.
#include <QListWidget>
#include <QSignalSpy>
#include <QtTest>

#include "lang/message_table.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "support/gui/gui_test_support.h"
#include "support/topic_rows.h"

using namespace tessera;
using namespace tessera::gui;
using tessera::testing::mapped_row;
using tessera::testing::shared_control_names;
using tessera::testing::unnamed_controls;

namespace {

// Publish rows take bytes 0 to 3 and 100 to 101. A third publish row has offset "x" and cannot be
// placed, which leaves 2 publish segments and one note. Subscribe rows take bytes 10 to 13 and 12
// to 15, overlapping on bytes 12 to 13, and 400 to 407 on its own. That gives 3 subscribe segments
// and one overlap warning.
DataMap sample_map() {
    TopicTables tables;
    tables.publish.append_row(mapped_row(tables.publish, "p/a", "0", "4"));
    tables.publish.append_row(mapped_row(tables.publish, "p/b", "100", "2"));
    tables.publish.append_row(mapped_row(tables.publish, "p/c", "x", "2"));
    tables.subscribe.append_row(mapped_row(tables.subscribe, "s/a", "10", "4"));
    tables.subscribe.append_row(mapped_row(tables.subscribe, "s/b", "12", "4"));
    tables.subscribe.append_row(mapped_row(tables.subscribe, "s/c", "400", "8"));
    return build_data_map(tables, {496, 496});
}

}  // namespace

class DataMapWindowTest : public QObject {
    Q_OBJECT
    MessageTable messages;

private slots:
    void initTestCase() { messages.Default_Messages(); }

    void segmentsLanesTipsAndClicks() {
        DataMapWindow window(messages);
        window.show_map(sample_map());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QString("Data Map"));

        // "in" is the publish bar and "out" the subscribe bar.
        DataAreaBar& in = window.bar(TopicTableKind::Publish);
        DataAreaBar& out = window.bar(TopicTableKind::Subscribe);
        QCOMPARE(in.segments().size(), std::size_t{2});
        QCOMPARE(out.segments().size(), std::size_t{3});
        // The two overlapping subscribe rows lie in two lanes and are red; the third is not.
        QVERIFY(out.segments()[0].rect.top() < out.segments()[1].rect.top());
        QVERIFY(out.segments()[0].warning && out.segments()[1].warning && !out.segments()[2].warning);
        QVERIFY(out.segments()[2].rect.left() > out.segments()[1].rect.right());
        // Row numbers are 1-based: segment_tip(2) describes p/b, the second publish row.
        QCOMPARE(in.segment_tip(2), QString("Row 2: p/b (Int, bytes 100 to 101)"));

        // The spy records each row_clicked with its table kind and row. Reading the kind needs the
        // metatype declared at the end of the file.
        QSignalSpy clicked(&window, &DataMapWindow::row_clicked);
        QTest::mouseClick(&out, Qt::LeftButton, {}, out.segments()[2].rect.center().toPoint());
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked[0][0].value<TopicTableKind>(), TopicTableKind::Subscribe);
        // The third segment is row 3, not index 2.
        QCOMPARE(clicked[0][1].value<std::size_t>(), std::size_t{3});

        // Findings: the overlap warning first, then the note about the unmapped row.
        QListWidget& list = window.findings();
        QCOMPARE(list.count(), 2);
        QVERIFY(list.item(0)->text().startsWith("[MQTT Subscribe] rows 1"));
        QVERIFY(list.item(1)->text().startsWith("[MQTT Publish] row 3"));
        // Clicking a finding works like clicking a segment: the note about the unplaced row
        // reports Publish row 3.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(1)).center());
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked[1][0].value<TopicTableKind>(), TopicTableKind::Publish);
        QCOMPARE(clicked[1][1].value<std::size_t>(), std::size_t{3});
        window.close();
    }

    void everyControlHasANameOfItsOwn() {
        DataMapWindow window(messages);
        window.show_map(sample_map());
        window.show();
        QCOMPARE(unnamed_controls(&window), QStringList());
        QCOMPARE(shared_control_names(&window), QStringList());
        QCOMPARE(window.findings().accessibleName(), QString("Warnings and notes"));
        window.close();
    }

    // Empty tables still yield one list item, "No warnings", rather than an empty list.
    void emptyMapSaysThereIsNothingToReport() {
        DataMapWindow window(messages);
        window.show_map(build_data_map(TopicTables{}, {0, 0}));
        QCOMPARE(window.findings().count(), 1);
        QCOMPARE(window.findings().item(0)->text(), QString("No warnings"));
    }
};

// Lets QVariant hold TopicTableKind, so the spy's arguments can be read back with value<>().
Q_DECLARE_METATYPE(tessera::TopicTableKind)

QTEST_MAIN(DataMapWindowTest)
#include "data_map_window_test.moc"
