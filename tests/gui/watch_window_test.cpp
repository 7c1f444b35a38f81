// The live watch window as the application attaches it (the topic editor's "Watch" button and
// the update dialog's), against a real mosquitto on 127.0.0.1 and a simulated converter.
#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/project_store.h"
#include "broker/gui/watch_button.h"
#include "broker/gui/watch_window.h"
#include "broker/watch_view.h"
#include "common/bounded_read.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/topic_file.h"
#include "mqtt_topics/topic_grid.h"
#include "pargen/pargen_file.h"
#include "shell/application.h"
#include "support/gui/gui_test_support.h"
#include "support/mqtt_broker.h"
#include "support/simulated_converter.h"
#include "support/topic_rows.h"
#include "update/gui/boot_dialog.h"
#include "widgets/exact_text_edit.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;
using namespace std::chrono_literals;
namespace wc = broker::watch_column;

namespace {

// The password the project sends to the broker. The tests check that it never shows in the status
// line or in an exported file.
constexpr const char* kPassword = "Sup3r-Secret-Pw";

// Rows: publish 1 temp (timed 200 ms), 2 state (retained), 3 silent; subscribe 1 speed (QoS 2),
// 2 a filter.
TopicTables converter_tables() {
    // In the watch window the three publish rows come first and the two subscribe rows follow, so
    // in these tests row 3 is the speed command and row 4 is the filter.
    TopicTables tables;
    tables.publish.append_row(publish_row("gw/line1/temp", "{\"t\":$VALUE$}", "Y", "200", "N"));
    // $VALUE$ marks where the value goes, so a payload such as "running" does not fit
    // STATE=$VALUE$ and is flagged.
    tables.publish.append_row(publish_row("gw/line1/state", "STATE=$VALUE$", "N", "", "Y"));
    tables.publish.append_row(publish_row("gw/line1/silent", "$VALUE$", "N", "", "N"));
    tables.subscribe.append_row(subscribe_row("gw/line1/cmd/speed", "{\"speed\":$VALUE$}", "2"));
    // The + is an MQTT single-level wildcard, so this row is a filter and the window refuses to
    // send a test value on it.
    tables.subscribe.append_row(subscribe_row("gw/line1/cmd/+", "$VALUE$", "1"));
    return tables;
}

// The application on a project whose broker is a mosquitto on loopback (it takes anyone; the
// project still sends a user name and password), with the converter connected, and the topic
// editor open on the project's tables.
struct WatchRig {
    TestBroker broker;
    // Members are built in declaration order, so broker must stay declared before converter, which
    // connects to broker.port().
    SimulatedConverter converter{broker.port()};
    AppRig rig;
    TFMQTT_Set_Topic* editor = nullptr;

    // The converter subscribes to every command topic, so it receives the test values the window
    // sends. The settings and tables are saved before the editor is fetched, so the editor opens
    // on this project.
    WatchRig() {
        converter.subscribe("gw/line1/cmd/#");
        rig.start();
        create_new_project(rig.state, "Line 1");
        TParGenSettings s = TParGenSettings::new_project();
        s.set_text("MQTT_Server_URL", "127.0.0.1");
        s.set_text("MQTT_Server_Port", std::to_string(broker.port()));
        s.set_text("MQTT_Client_ID", "plant-gw");
        s.set_text("MQTT_Username", "line1");
        s.set_text("MQTT_Password", kPassword);
        save_pargen_file(rig.state.ParGen_File, s);
        save_topic_file(rig.state.Topic_File, converter_tables());
        editor = &rig.app->topic_editor();
        editor->show();
    }
    // Closes the watch window before the editor, so the cleanup slot's check for open windows
    // passes.
    ~WatchRig() {
        window().close();
        editor->close();
    }

    // The watch window belongs to the topic editor's Watch button. The update dialog has its own,
    // reached through update_watch().
    TFWatch& window() const { return rig.app->topic_editor_watch().window(); }
    // Finds the table by object name. Rows hold topic rows in table order; unmatched() holds
    // topics that fit no row.
    QAbstractItemModel& rows() const { return *child<QTableView>(&window(), "ASG_Watch")->model(); }
    QAbstractItemModel& unmatched() const { return *child<QTableView>(&window(), "ASG_Unmatched")->model(); }
    // Column constants are std::size_t, so they are cast to int for the Qt index. Every cell is
    // read as display text.
    QString cell(int row, std::size_t column) const {
        return rows().data(rows().index(row, static_cast<int>(column))).toString();
    }
    QString status() const { return child<QLabel>(&window(), "L_Status")->text(); }

    // Presses Watch and waits until every subscription is in place.
    void watch() {
        click(editor, "Btn_Watch");
        QVERIFY(window().isVisible());
        QVERIFY(window().session() != nullptr);
        // Blocks for up to 10 s until the broker confirms every subscription. A message published
        // before that could be missed, so each test publishes only after watch(). On failure the
        // session's state detail becomes the message.
        QVERIFY2(window().session()->wait_subscribed(10s), window().session()->state_detail().c_str());
    }
    void choose_row(int row) {
        QTableView* view = child<QTableView>(&window(), "ASG_Watch");
        // ClearAndSelect with Rows makes the row current and selects it whole. The send button and
        // its tooltip follow the current row.
        view->selectionModel()->setCurrentIndex(
            view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    gui::ExactTextEdit* payload() const { return child<gui::ExactTextEdit>(&window(), "E_Test_Payload"); }
};

// Returns the file's bytes unchanged, with any UTF-8 byte order mark, so the export checks can see
// it.
std::string read_text(const fs::path& path) {
    std::string bytes = read_file_bytes(path);
    return bytes;
}

}  // namespace

class WatchWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test slot: pending modal answers are dropped, then no window may
    // be left open.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void watchesTheTablesOnScreenAndShowsTheVerdicts() {
        WatchRig r;
        QPushButton* button = child<QPushButton>(r.editor, "Btn_Watch");
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), r.rig.msg(1560));
        QCOMPARE(button->toolTip(), r.rig.msg(1599));
        // An edit not saved yet is watched: the silent row's topic as it stands on screen.
        QAbstractItemModel& grid = *r.editor->grid_view(TopicTableKind::Publish).model();
        grid.setData(grid.index(2, static_cast<int>(grid_column_of(publish_column::Topic))),
                     QStringLiteral("gw/line1/quiet"), Qt::EditRole);
        r.watch();
        QCOMPARE(r.cell(2, wc::kTopic), QStringLiteral("gw/line1/quiet"));

        // Publishes on the timed row every 200 ms with a rising counter, so the period and
        // template columns get data.
        r.converter.every(200ms, "gw/line1/temp", [](int n) { return "{\"t\":" + std::to_string(n) + "}"; });
        r.converter.publish("gw/line1/state", "running", true);  // does not fit STATE=...
        r.converter.publish("gw/line1/tmep", "{\"t\":1}");       // a mistyped topic
        // Waits for at least six temp messages and for the typo to land among the unmatched
        // topics, for up to 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(r.cell(0, wc::kMessages).toInt() >= 6 && r.unmatched().rowCount() == 1,
                                 10000);
        // Stops the timed messages, so the cells no longer change while they are checked.
        r.converter.stop_timers();

        QCOMPARE(r.cell(0, wc::kDirection), r.rig.msg(1573));
        QCOMPARE(r.cell(0, wc::kSeen), r.rig.msg(1577));
        QCOMPARE(r.cell(0, wc::kTemplate), r.rig.msg(1578));  // fits
        // The period cell shows the measured period and ends with the set period, taken from the
        // row's 200.
        QVERIFY2(r.cell(0, wc::kPeriod).endsWith(QStringLiteral("(set 200 ms)")),
                 qPrintable(r.cell(0, wc::kPeriod)));
        QCOMPARE(r.cell(0, wc::kRetainedAsSet), r.rig.msg(1585));
        QCOMPARE(r.cell(1, wc::kTemplate), r.rig.msg(1580).replace("%1", "1").replace("%2", "1"));
        QCOMPARE(r.cell(1, wc::kLastPayload), QStringLiteral("running"));
        QCOMPARE(r.cell(1, wc::kRetained), r.rig.msg(1595));
        QCOMPARE(r.cell(2, wc::kSeen), r.rig.msg(1576));      // never seen
        QCOMPARE(r.cell(2, wc::kTemplate), r.rig.msg(1579));  // any payload
        QCOMPARE(r.cell(3, wc::kDirection), r.rig.msg(1574));
        // What is wrong stands out; what is fine does not.
        QVERIFY(r.rows().data(r.rows().index(1, wc::kTemplate), Qt::BackgroundRole).isValid());
        QVERIFY(r.rows().data(r.rows().index(2, wc::kSeen), Qt::BackgroundRole).isValid());
        QVERIFY(!r.rows().data(r.rows().index(0, wc::kTemplate), Qt::BackgroundRole).isValid());
        QCOMPARE(r.unmatched().data(r.unmatched().index(0, 0)).toString(), QStringLiteral("gw/line1/tmep"));

        // A long payload is shortened in its cell and whole in the tooltip.
        const std::string long_state = "STATE=" + std::string(60, 'a') + "|end";
        r.converter.publish("gw/line1/state", long_state);
        // The count reaches 2 because "running" was the row's first message.
        QTRY_COMPARE(r.cell(1, wc::kMessages), QStringLiteral("2"));
        QVERIFY(r.cell(1, wc::kLastPayload).endsWith(QStringLiteral("...")));
        QCOMPARE(r.rows().data(r.rows().index(1, wc::kLastPayload), Qt::ToolTipRole).toString(),
                 QString::fromStdString(long_state));
        // The status names the watch's own client ID, plant-gw-watch, not the project's plant-gw.
        QVERIFY(r.status().contains(QStringLiteral("plant-gw-watch")));
        QVERIFY(!r.status().contains(QString::fromLatin1(kPassword)));

        // Every control has its name, an accessible name and a tooltip.
        for (const char* name :
             {"ASG_Watch", "ASG_Unmatched", "E_Test_Value", "E_Test_Payload", "Btn_Send_Test_Value",
              "Btn_Pause", "Btn_Clear", "Btn_Export", "Btn_Close"}) {
            QWidget* control = child<QWidget>(&r.window(), name);
            QVERIFY2(control != nullptr, name);
            QVERIFY2(!control->accessibleName().isEmpty(), name);
            QVERIFY2(!control->toolTip().isEmpty(), name);
        }
        // The editor stays usable while the window runs, and closing it ends the watch.
        QVERIFY(!r.window().isModal());
        // Answers the editor's question about the unsaved topic edit made above. Closing the
        // editor must also stop the watch and hide the window.
        r.rig.prompter.answer_next(true);  // discard the edit
        r.editor->close();
        QVERIFY(!r.window().watching());
        QVERIFY(!r.window().isVisible());
    }

    void aTestValueIsSentOnlyAfterYesToTheRowsTopicWithItsQos() {
        WatchRig r;
        r.watch();
        QPushButton* send = child<QPushButton>(&r.window(), "Btn_Send_Test_Value");
        QLineEdit* value = child<QLineEdit>(&r.window(), "E_Test_Value");

        // A publish row and a filter take none, and say why.
        r.choose_row(0);
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->toolTip(), r.rig.msg(1629));
        r.choose_row(4);
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->toolTip(), r.rig.msg(1630));

        r.choose_row(3);
        // Typing 12 fills the payload box from the row's template {"speed":$VALUE$}.
        QTest::keyClicks(value, QStringLiteral("12"));
        QCOMPARE(r.payload()->exact_text(), QStringLiteral("{\"speed\":12}"));
        // The button may be enabled only after events are processed, so the check retries.
        QTRY_VERIFY(send->isEnabled());
        // No: nothing is sent.
        r.rig.prompter.answer_next(false);
        send->click();
        // The question shows the payload, the topic and the row's QoS of 2, filled into the
        // message's three placeholders.
        QCOMPARE(r.rig.prompter.texts(), QStringList{r.rig.msg(1593)
                                                         .replace("%1", QStringLiteral("{\"speed\":12}"))
                                                         .replace("%2", QStringLiteral("gw/line1/cmd/speed"))
                                                         .replace("%3", QStringLiteral("2"))});
        QVERIFY(r.rig.prompter.texts().first().contains(QStringLiteral("PLC")));

        // The payload can be edited before sending; Yes sends it, once.
        value->clear();
        QTest::keyClicks(value, QStringLiteral("13"));
        r.payload()->set_exact_text(QStringLiteral("{\"speed\":13,\"ramp\":2}"));
        r.rig.prompter.answer_next(true);
        send->click();
        // Waits until the converter has received one message on the command topics.
        QVERIFY(r.converter.wait_received(1));
        QTRY_COMPARE(child<QLabel>(&r.window(), "L_Test_Value_Status")->text(),
                     r.rig.msg(1627)
                         .replace("%1", QStringLiteral("gw/line1/cmd/speed"))
                         .replace("%2", QStringLiteral("2")));
        // Messages of one sender arrive in order: had the No sent anything, it would be first.
        const std::vector<Received> got = r.converter.received();
        QCOMPARE(got.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(got[0].topic), QStringLiteral("gw/line1/cmd/speed"));
        QCOMPARE(QString::fromStdString(got[0].payload), QStringLiteral("{\"speed\":13,\"ramp\":2}"));
        // The QoS comes from the row (2), and a test value is never sent retained.
        QCOMPARE(got[0].qos, 2);
        QVERIFY(!got[0].retained);
    }

    void pauseStopsTheUpdatesAndClearForgets() {
        WatchRig r;
        r.watch();
        // Gives the silent row one counted message before pausing.
        r.converter.publish("gw/line1/silent", "1");
        QTRY_COMPARE(r.cell(2, wc::kMessages), QStringLiteral("1"));

        QPushButton* pause = child<QPushButton>(&r.window(), "Btn_Pause");
        pause->click();
        QCOMPARE(pause->text(), r.rig.msg(1589));  // Resume
        // Notes the refresh count, to show that a paused window does not redraw the table.
        const std::uint64_t refreshes = r.window().table_refreshes();
        // Five messages, numbered 2 to 6, arrive while paused.
        for (int n = 2; n <= 6; ++n) r.converter.publish("gw/line1/silent", std::to_string(n));
        // The status line (also the timer's) counts what was not counted; the table stays.
        QTRY_COMPARE(r.status(), r.rig.msg(1625).replace("%1", QStringLiteral("5")));
        QCOMPARE(r.cell(2, wc::kMessages), QStringLiteral("1"));
        QCOMPARE(r.cell(2, wc::kLastPayload), QStringLiteral("1"));
        QCOMPARE(r.window().table_refreshes(), refreshes);

        // After resuming, the next message "7" makes the count 2, not 7: the messages that arrived
        // during the pause are not added.
        pause->click();
        QCOMPARE(pause->text(), r.rig.msg(1588));
        r.converter.publish("gw/line1/silent", "7");
        QTRY_COMPARE(r.cell(2, wc::kLastPayload), QStringLiteral("7"));
        QCOMPARE(r.cell(2, wc::kMessages), QStringLiteral("2"));

        // Clear resets the counts and the seen state, so the row reads as never seen again.
        click(&r.window(), "Btn_Clear");
        QCOMPARE(r.cell(2, wc::kMessages), QStringLiteral("0"));
        QCOMPARE(r.cell(2, wc::kSeen), r.rig.msg(1576));
    }

    void exportWritesTheTableAndTheLogOfEveryMessage() {
        WatchRig r;
        r.watch();
        r.converter.publish("gw/line1/temp", "{\"t\":1}");
        // A payload starting with = could run as a formula if a spreadsheet opened the CSV. The
        // export must neutralise it.
        r.converter.publish("gw/line1/tmep", "=cmd|' /C calc'!A0");
        r.converter.publish("gw/line1/state", "STATE=ok", true);
        // Waits for all three messages, so the export sees them.
        QTRY_VERIFY(r.cell(1, wc::kMessages) == QStringLiteral("1") && r.unmatched().rowCount() == 1 &&
                    r.cell(0, wc::kMessages) == QStringLiteral("1"));

        const fs::path table_file = r.rig.home / "acceptance.csv";
        QString asked_start;
        // Replaces the file dialog. It records the suggested start path and returns the table path
        // without asking.
        r.window().set_file_chooser([&](QWidget*, const QString&, const QString& start, const QString&) {
            asked_start = start;
            return QString::fromStdString(table_file.string());
        });
        click(&r.window(), "Btn_Export");
        // The suggested name is the project name followed by _watch.csv.
        QVERIFY(asked_start.endsWith(QStringLiteral("Line 1_watch.csv")));
        const std::string table = read_text(table_file);
        // The log is written beside the table, under the table's stem plus _log.
        const std::string log = read_text(r.rig.home / "acceptance_log.csv");
        // rfind(x, 0) == 0 tests whether the text starts with x: here a UTF-8 byte order mark and
        // then the header.
        QVERIFY(table.rfind("\xEF\xBB\xBF"
                            "Direction,Row,Topic,Messages,",
                            0) == 0);
        // Rows are numbered from 1 and end in CRLF. Inner quotes are doubled and the field is
        // quoted, as CSV requires.
        QVERIFY(table.find("\r\npublish,1,gw/line1/temp,1,\"{\"\"t\"\":1}\",") != std::string::npos);
        QVERIFY(table.find("\r\npublish,3,gw/line1/silent,0,,,,never seen,") != std::string::npos);
        // The typo's payload cannot run as a formula in a spreadsheet.
        QVERIFY(table.find("\r\nno row,,gw/line1/tmep,1,'=cmd|' /C calc'!A0,") != std::string::npos);
        QVERIFY(log.rfind("\xEF\xBB\xBF"
                          "Time,Topic,Rows,QoS,Retained,Bytes,Payload\r\n",
                          0) == 0);
        // Four newlines: the heading and one line for each of the three messages.
        QCOMPARE(std::count(log.begin(), log.end(), '\n'), 4);  // the heading and the three messages
        // 8 is the byte length of STATE=ok. The state row appears as "publish 2".
        QVERIFY(log.find(",gw/line1/state,publish 2,1,yes,8,STATE=ok\r\n") != std::string::npos);
        QVERIFY(log.find(",gw/line1/tmep,no row,") != std::string::npos);
        for (const std::string* text : {&table, &log}) {
            QVERIFY(text->find(kPassword) == std::string::npos);
        }
        QCOMPARE(child<QLabel>(&r.window(), "L_Export")->text(),
                 r.rig.msg(1652)
                     .replace("%1", QString::fromStdString(table_file.string()))
                     .replace("%2", QString::fromStdString((r.rig.home / "acceptance_log.csv").string())));
        QVERIFY(r.rig.prompter.texts().isEmpty());

        // Exporting again over the same table: the file dialog asked, the log beside it is its own.
        click(&r.window(), "Btn_Export");
        QVERIFY(r.rig.prompter.texts().isEmpty());

        // A new table name whose log name is taken by someone else's file: replaced only on Yes.
        const fs::path new_table = r.rig.home / "notes.csv";
        const fs::path foreign_log = r.rig.home / "notes_log.csv";
        {
            // The stream is a temporary, so the file is written and closed before the export runs.
            std::ofstream(foreign_log, std::ios::binary) << "my own notes";
        }
        r.window().set_file_chooser(
            [&](QWidget*, const QString&, const QString&, const QString&) { return QString::fromStdString(new_table.string()); });
        const QString question = r.rig.msg(1657).replace("%1", QString::fromStdString(foreign_log.string()));
        // Answering No must leave the other file untouched and must not create the table either.
        r.rig.prompter.answer_next(false);
        click(&r.window(), "Btn_Export");
        QCOMPARE(r.rig.prompter.texts(), QStringList{question});
        // The replace question defaults to No.
        QVERIFY(r.rig.prompter.shown().back().default_no);
        QCOMPARE(read_text(foreign_log), std::string("my own notes"));
        QVERIFY(!fs::exists(new_table));
        // On Yes the foreign log is replaced by a real log, and the table is written.
        r.rig.prompter.answer_next(true);
        click(&r.window(), "Btn_Export");
        QCOMPARE(r.rig.prompter.texts(), (QStringList{question, question}));
        QVERIFY(read_text(foreign_log).rfind("\xEF\xBB\xBFTime,Topic,", 0) == 0);
        QVERIFY(fs::exists(new_table));
    }

    void aBurstIsDrawnByTheTimerNotMessageByMessage() {
        WatchRig r;
        r.watch();
        const std::uint64_t before = r.window().table_refreshes();
        // The fourth argument publishes at QoS 0. A thousand messages on one row must be counted
        // in full.
        for (int n = 0; n < 1000; ++n) r.converter.publish("gw/line1/silent", std::to_string(n), false, 0);
        QTRY_COMPARE_WITH_TIMEOUT(r.cell(2, wc::kMessages), QStringLiteral("1000"), 20000);
        QCOMPARE(r.cell(2, wc::kLastPayload), QStringLiteral("999"));
        const std::uint64_t redraws = r.window().table_refreshes() - before;
        // Between 1 and 99 redraws proves that the timer batches updates rather than redrawing for
        // each message.
        QVERIFY2(redraws >= 1 && redraws < 100, qPrintable(QString::number(redraws)));
    }

    void theUpdateDialogOffersWatchOnlyAfterASuccessfulUpdate() {
        WatchRig r;
        TFBoot& boot = r.rig.app->boot_dialog();
        QPushButton* button = child<QPushButton>(&boot, "Btn_Watch");
        QVERIFY(button != nullptr);
        QCOMPARE(button->toolTip(), r.rig.msg(1620));
        boot.show();
        // The update dialog keeps its Watch button hidden until an update succeeds.
        QVERIFY(button->isHidden());
        emit boot.update_succeeded();
        QVERIFY(!button->isHidden());
        // It watches the project as saved, and one watch runs at a time (both use one client ID).
        r.watch();
        button->click();
        WatchButton& after_update = r.rig.app->update_watch();
        QVERIFY(after_update.window().watching());
        QVERIFY(!r.window().watching());
        QVERIFY(after_update.window().session()->wait_subscribed(10s));
        QCOMPARE(after_update.window().session()->client_id(), std::string("plant-gw-watch"));
        // Showing the dialog again hides the button until the next successful update.
        boot.hide();
        boot.show();
        QVERIFY(button->isHidden());
        // Closing the update dialog ends its watch.
        boot.close();
        QVERIFY(!after_update.window().watching());
    }
};

// Creates the Qt application and runs every private slot, calling cleanup after each one.
QTEST_MAIN(WatchWindowTest)
#include "watch_window_test.moc"
