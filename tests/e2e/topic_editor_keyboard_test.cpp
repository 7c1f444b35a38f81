// The topic editor of the real program, used as a commissioning engineer does: values typed
// row by row with Enter, typing right after the row buttons, and the keyboard alone through the
// editor and the template dialog. Every key goes to the widget that has the focus, as a
// keyboard's keys do.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <string>

#include "app/project_store.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/topic_grid.h"
#include "shell/application.h"
#include "support/gui/gui_test_support.h"

using namespace tessera;
using namespace tessera::testing;
using gui::EditGridView;

namespace {

constexpr auto Pub = TopicTableKind::Publish;
constexpr auto Sub = TopicTableKind::Subscribe;

std::size_t pub(std::size_t field) { return grid_column_of(field); }

struct Editor {
    AppRig rig;
    TFMQTT_Set_Topic* dialog = nullptr;

    Editor() {
        rig.start();
        create_new_project(rig.state, "Line 1");
        dialog = &rig.app->topic_editor();
        dialog->show();
        dialog->activateWindow();
    }
    EditGridView& view(TopicTableKind kind) const { return dialog->grid_view(kind); }
    std::string cell(TopicTableKind kind, std::size_t row, std::size_t column) const {
        return view(kind).grid_model().grid().cell(row, column);
    }
    bool grid_untouched(TopicTableKind kind) const {
        const GridModel& g = view(kind).grid_model().grid();
        for (std::size_t r = 1; r <= g.last_row(); ++r) {
            for (std::size_t c = 1; c < g.column_count(); ++c) {
                if (!g.cell(r, c).empty()) return false;
            }
        }
        return true;
    }
    // Inside the page that is not in front.
    bool on_hidden_page(const QWidget* w) const {
        auto* pages = child<QTabWidget>(dialog, "PageControl1");
        for (int i = 0; i < pages->count(); ++i) {
            if (i != pages->currentIndex() && pages->widget(i)->isAncestorOf(w)) return true;
        }
        return false;
    }
    // Enter, and the cell editor closed.
    void enter() {
        press(Qt::Key_Return);
        QTRY_VERIFY(!view(Pub).editing() && !view(Sub).editing());
    }
};

}  // namespace

class TopicEditorKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // With "jump to the next field", a row typed with Enter after each value lands column by
    // column, in every kind of cell: text, check box, list, list with typing.
    void aRowTypedWithEnterLandsColumnByColumn() {
        Editor e;
        e.rig.state.settings.Opt_Jump_Field = true;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        EditGridView& v = e.view(Pub);
        QCOMPARE(QApplication::focusWidget(), &v);
        QCOMPARE(v.current_cell(), (GridCell{1, pub(publish_column::Topic)}));

        struct Step {
            std::size_t field;
            QString keys;  // a blank toggles a check box
            std::string value;
        };
        const Step steps[] = {
            {publish_column::Topic, "plant/t1", "plant/t1"},
            {publish_column::Retained, " ", "Y"},
            {publish_column::QoS, "1", "1"},
            {publish_column::DataType, "F", "Float"},
            {publish_column::Dimension, "4", "4"},
            {publish_column::Position, "12", "12"},
            {publish_column::Template, "$VALUE$", "$VALUE$"},
            {publish_column::OnChange, " ", "Y"},
            {publish_column::OnCMD, "", ""},
            {publish_column::OnTimer, " ", "Y"},
            {publish_column::Time, "250", "250"},
            {publish_column::Mnemonic, "m1", "m1"},
        };
        for (const Step& s : steps) {
            QCOMPARE(v.current_cell(), (GridCell{1, pub(s.field)}));
            type(s.keys);
            e.enter();
        }
        for (const Step& s : steps) QCOMPARE(e.cell(Pub, 1, pub(s.field)), s.value);
        // The last Enter went on to the next row's first column.
        QCOMPARE(v.current_cell(), (GridCell{2, pub(publish_column::Topic)}));
        e.rig.prompter.answer_next(true);  // Cancel: discard
        click(e.dialog, "Btn_Cancel");
    }

    // Right after Copy Row and Paste Row, clicked with the mouse, the keys still go to the
    // grid's current cell: the row acted on, never row 1.
    void typingAfterCopyRowAndPasteRowLandsInThePastedRow() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        EditGridView& v = e.view(Pub);
        GridModel& g = v.grid_model().grid();
        g.set_cell(1, pub(publish_column::Topic), "first");
        g.set_cell(31, pub(publish_column::Topic), "copied");
        g.set_cell(31, pub(publish_column::Mnemonic), "m31");
        v.grid_model().rows_changed(1);

        v.go_to({31, pub(publish_column::Topic)});
        click(e.dialog, "Btn_CopyRow");
        press(Qt::Key_Down);
        QCOMPARE(v.current_cell(), (GridCell{32, pub(publish_column::Topic)}));
        click(e.dialog, "Btn_PasteRow");
        QCOMPARE(e.cell(Pub, 32, pub(publish_column::Mnemonic)), std::string("m31"));
        type("typed");
        e.enter();
        QCOMPARE(e.cell(Pub, 32, pub(publish_column::Topic)), std::string("typed"));
        QCOMPARE(e.cell(Pub, 31, pub(publish_column::Topic)), std::string("copied"));
        QCOMPARE(e.cell(Pub, 1, pub(publish_column::Topic)), std::string("first"));

        // The same with the buttons' keys.
        press(Qt::Key_Down);
        press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        type("again");
        e.enter();
        QCOMPARE(e.cell(Pub, 33, pub(publish_column::Topic)), std::string("again"));
        QCOMPARE(e.cell(Pub, 33, pub(publish_column::Mnemonic)), std::string("m31"));
        QCOMPARE(e.cell(Pub, 1, pub(publish_column::Topic)), std::string("first"));
        e.rig.prompter.answer_next(true);
        click(e.dialog, "Btn_Cancel");
    }

    // The keyboard alone: no key reaches the page behind, Tab leaves a grid at the row's end
    // (not after 1024 rows), Ctrl+Tab goes to the other page, and in the template dialog Tab
    // leaves the keyword legend.
    void theKeyboardAloneNeverReachesTheHiddenPageAndLeavesEveryList() {
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        EditGridView& pub_view = e.view(Pub);
        auto* pages = child<QTabWidget>(e.dialog, "PageControl1");

        // The report's keys: Ctrl+End, Tab, type, Return.
        press(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(pub_view.current_cell(), (GridCell{1024, pub(publish_column::Mnemonic)}));
        press(Qt::Key_Tab);
        QVERIFY(!pub_view.hasFocus());
        type("zz");
        // Return presses the button that has the focus; one that would lose a row asks first,
        // with No as its default.
        if (qobject_cast<QPushButton*>(focused()) != nullptr && focused()->objectName() == "Btn_DelRow") {
            e.rig.prompter.answer_next(false);
        }
        press(Qt::Key_Return);
        for (const auto& shown : e.rig.prompter.shown()) QVERIFY(shown.default_no);
        QVERIFY(e.grid_untouched(Sub));
        QVERIFY(e.grid_untouched(Pub));

        // Round the whole dialog with Tab, and back with Shift+Tab: the hidden page never has
        // the focus, and every visible grid and button is reached.
        for (const Qt::KeyboardModifiers direction :
             {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            QSet<QString> reached;
            for (int i = 0; i < 40 && e.dialog->isVisible(); ++i) {
                press(Qt::Key_Tab, direction);
                QWidget* w = focused();
                QVERIFY2(!e.on_hidden_page(w), qPrintable(w->objectName()));
                reached << w->objectName();
            }
            for (const char* name : {"ACG_Pub", "Btn_OK", "Btn_Cancel", "Btn_PasteRow"}) {
                QVERIFY2(reached.contains(name), name);
            }
        }
        QVERIFY(e.grid_untouched(Sub));

        // Tab walks a row and leaves the grid at its end; Shift+Tab does not wrap.
        pub_view.setFocus();
        pub_view.go_to({5, pub(publish_column::Template)});
        press(Qt::Key_Tab);
        QCOMPARE(pub_view.current_cell(), (GridCell{5, pub(publish_column::OnChange)}));
        for (int i = 0; i < 4; ++i) press(Qt::Key_Tab);
        QCOMPARE(pub_view.current_cell(), (GridCell{5, pub(publish_column::Mnemonic)}));
        press(Qt::Key_Tab);
        QVERIFY(!pub_view.hasFocus());
        pub_view.setFocus();
        pub_view.go_to({5, pub(publish_column::Topic)});
        press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(!pub_view.hasFocus());
        QCOMPARE(pub_view.current_cell(), (GridCell{5, pub(publish_column::Topic)}));

        // Ctrl+Tab: the other page in front, its grid with the keys; typing lands there.
        pub_view.setFocus();
        press(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget()->objectName(), QString("TS_MQTT_Subscribe"));
        QCOMPARE(QApplication::focusWidget(), &e.view(Sub));
        type("s");
        e.enter();
        QCOMPARE(e.cell(Sub, 1, 1), std::string("s"));
        QVERIFY(e.grid_untouched(Pub));
        press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pages->currentWidget()->objectName(), QString("TS_MQTT_Publish"));
        QCOMPARE(QApplication::focusWidget(), &pub_view);

        // The template dialog from the keyboard: Ctrl+Enter opens it on a Template cell; Tab goes
        // from the text to the legend and on out of it to OK, Shift+Tab back, Return on OK.
        pub_view.go_to({2, pub(publish_column::Template)});
        QStringList path;
        auto typed = when_modal([&](QWidget* d) {
            // The keys go to the template dialog once the window system has made it active.
            if (!QTest::qWaitForWindowActive(d)) QTest::qFail("the template dialog is not active", __FILE__, __LINE__);
            QTRY_COMPARE(focused()->objectName(), QString("RE_TopicTemplate"));
            type("{$VALUE$}");
            path << focused()->objectName();
            press(Qt::Key_Tab);
            path << focused()->objectName();
            press(Qt::Key_Tab);
            path << focused()->objectName();
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            path << focused()->objectName();
            press(Qt::Key_Backtab, Qt::ShiftModifier);
            path << focused()->objectName();
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            press(Qt::Key_Return);
            if (d->isVisible()) click(d, "Btn_Cancel");
        });
        press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(*typed);
        QCOMPARE(path, (QStringList{"RE_TopicTemplate", "ASG_Keywords", "Btn_OK", "ASG_Keywords",
                                    "RE_TopicTemplate"}));
        QCOMPARE(e.cell(Pub, 2, pub(publish_column::Template)), std::string("{$VALUE$}"));

        // Escape leaves the editor like Cancel, asking first since there are edits. (The window
        // system gives the editor the keys back when the template dialog closes; offscreen does not.)
        e.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e.dialog));
        QCOMPARE(QApplication::focusWidget(), &pub_view);
        e.rig.prompter.answer_next(true);
        press(Qt::Key_Escape);
        QVERIFY(!e.dialog->isVisible());
        QCOMPARE(e.rig.prompter.texts().last(), e.rig.msg(1200));
    }
};

QTEST_MAIN(TopicEditorKeyboardTest)
#include "topic_editor_keyboard_test.moc"
