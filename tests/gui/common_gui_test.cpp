// The shared Qt pieces: real message boxes, texts crossing into Qt, the operation guard and
// the dialog frame and the category panel.
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <stdexcept>
#include <string>

#include "common/file_messages.h"
#include "common/project_error.h"
#include "lang/message_table.h"
#include "support/gui/gui_test_support.h"
#include "widgets/category_panel.h"
#include "widgets/dialog_frame.h"
#include "widgets/guarded.h"
#include "widgets/qt_prompter.h"
#include "widgets/qt_text.h"

using namespace tessera;
using namespace tessera::gui;
using namespace tessera::testing;

namespace {

// What a message box looked like when it showed.
struct BoxSeen {
    bool shown = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QWidget* parent = nullptr;
    QString title;
    QStringList button_texts;  // in the box's order
};

// Records the next message box and presses one of its buttons.
std::shared_ptr<bool> answer_box(BoxSeen& seen, QMessageBox::StandardButton press) {
    // Every modal window that opens next comes here. The tests dereference the returned flag to
    // make sure this handler ran before they check what it recorded.
    return when_modal([&seen, press](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        // Any other modal window is closed unread, so a test that meets an unexpected dialog does
        // not block in exec.
        if (box == nullptr) {
            w->close();
            return;
        }
        seen.shown = true;
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.text = box->text();
        seen.format = box->textFormat();
        seen.parent = box->parentWidget();
        seen.title = box->windowTitle();
        seen.button_texts.clear();
        for (QAbstractButton* b : box->buttons()) seen.button_texts << b->text();
        // The texts are sorted, so comparisons do not depend on the order in which the platform
        // lays out the buttons.
        seen.button_texts.sort();
        // If the box has no button of the requested kind, button() returns null and the box is
        // closed instead, which still ends its exec.
        if (QAbstractButton* b = box->button(press)) {
            b->click();
        } else {
            box->close();
        }
    });
}

class ConfirmingFrame : public DialogFrame {
public:
    // The code passed to the base becomes the text of the L_SW_Code label, as the frame test
    // checks.
    explicit ConfirmingFrame(bool allow) : DialogFrame("CFG2093", nullptr), allow_(allow) {}
    // Counts calls of the OK handler, whether or not they accept.
    int checks = 0;
    // Counts FormShow calls, so a test can tell a real showing from a restore.
    int showings = 0;

protected:
    // Called for each OK press. It closes the dialog only when allow_ is set, so a refusing frame
    // stays open and can be pressed again.
    void Btn_OKClick() override {
        ++checks;
        if (allow_) accept();
    }

public:
    void set_texts(const std::string& ok_hint) {
        // The last argument formats the tooltips, with %1 as the hint and %2 as the key. For
        // example "Save and close" becomes "Save and close (Ctrl+Return)". When the OK hint is
        // empty, the OK caption is used instead.
        set_frame_texts("Title", "Description", "OK", ok_hint, "Cancel", "Close without saving", "%1 (%2)");
    }
    void FormShow() override { ++showings; }

private:
    bool allow_;
};

}  // namespace

class CommonGuiTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test. It drops modal handlers a test left unused and fails if a window is
    // still open, so one test cannot disturb the next.
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    void errorAndWarningBoxesHaveTheirIconAndOnlyOk() {
        QWidget owner;
        QtPrompter prompter(&owner);
        const std::string markup = "<b>Error!</b> Name project is not valid";
        BoxSeen error;
        auto done = answer_box(error, QMessageBox::Ok);
        prompter.error(markup);
        QVERIFY(*done);
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(error.text, QString::fromStdString(markup));
        QCOMPARE(error.format, Qt::PlainText);  // shown as written, never as markup
        // The box is owned by the prompter's widget, because no modal dialog is open.
        QCOMPARE(error.parent, &owner);

        BoxSeen warning;
        done = answer_box(warning, QMessageBox::Ok);
        prompter.warning("careful");
        QVERIFY(*done);
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QCOMPARE(warning.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The titles come from the default message table, because no table was set on this
        // prompter.
        QCOMPARE(error.title, QString("Error"));
        QCOMPARE(warning.title, QString("Warning"));
        QCOMPARE(warning.button_texts, QStringList{"OK"});
    }

    void boxTitlesAndButtonsComeFromTheMessageTable() {
        MessageTable messages;
        messages.Default_Messages();
        // The text is given as a language file would be, with its leading marker and CRLF line
        // ends. It overrides only the title and button entries it names.
        messages.apply_language_text("\xEF\xBB\xBF"
                                     "STR0061 = Fehler\r\nSTR0062 = Warnung\r\nSTR0063 = Bestätigen\r\n"
                                     "STR0064 = Gut\r\nSTR0065 = Ja & gern\r\nSTR0066 = Nein\r\n");
        QtPrompter prompter;
        prompter.set_messages(&messages);
        struct Case {
            std::function<void()> show;
            QMessageBox::StandardButton press;
            QString title;
            QStringList buttons;
        };
        const std::vector<Case> cases = {
            {[&] { prompter.error("e"); }, QMessageBox::Ok, "Fehler", {"Gut"}},
            {[&] { prompter.warning("w"); }, QMessageBox::Ok, "Warnung", {"Gut"}},
            // An ampersand of the table is shown, never taken for a keyboard mnemonic.
            {[&] { QVERIFY(prompter.question("q")); }, QMessageBox::Yes, "Bestätigen", {"Ja && gern", "Nein"}},
        };
        for (const Case& c : cases) {
            BoxSeen seen;
            auto done = answer_box(seen, c.press);
            // Each call blocks until the handler from answer_box presses the button, so the flag
            // is set by the next line.
            c.show();
            QVERIFY(*done);
            QCOMPARE(seen.title, c.title);
            QCOMPARE(seen.button_texts, c.buttons);
        }
    }

    void questionBoxAnswersYesOrNo() {
        QtPrompter prompter;
        BoxSeen seen;
        auto done = answer_box(seen, QMessageBox::Yes);
        QVERIFY(prompter.question("Do you want to change the Language from English to Deutsch?"));
        QVERIFY(*done);
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
        // This reuses the same record. Pressing No must make question return false.
        done = answer_box(seen, QMessageBox::No);
        QVERIFY(!prompter.question("again?"));
        QVERIFY(*done);
    }

    void boxesShowOverTheOpenModalDialog() {
        QWidget owner;
        QtPrompter prompter(&owner);
        ConfirmingFrame dialog(true);
        BoxSeen seen;
        QWidget* dialog_seen = nullptr;
        // The outer handler runs inside the dialog's exec. There it registers the box answer and
        // then shows the error, so the box opens while the dialog is modal.
        auto done = when_modal([&](QWidget* d) {
            dialog_seen = d;
            answer_box(seen, QMessageBox::Ok);
            prompter.error("inside");
            // Closing the dialog ends exec once the box has been answered.
            d->close();
        });
        dialog.exec();
        QVERIFY(*done);
        QVERIFY(seen.shown);
        // The box is parented to the open dialog, not to the prompter's owner.
        QCOMPARE(seen.parent, dialog_seen);
        QCOMPARE(dialog_seen, static_cast<QWidget*>(&dialog));
    }

    void textsCrossIntoQtUnchanged() {
        // The samples cover the empty string, plain ASCII, multi-byte sequences and an embedded
        // NUL. The NUL sample needs the length-taking constructor to keep its three bytes.
        const std::string samples[] = {"", "Line 1", "Stra\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80",
                                       std::string("a\0b", 3)};
        for (const std::string& s : samples) QCOMPARE(to_utf8(to_qstring(s)), s);
        // The two bytes become a single QChar, so the conversion reads UTF-8 rather than one char
        // per byte.
        QCOMPARE(to_qstring("\xC3\x9C").size(), 1);
        // caption_text doubles each ampersand, so "&&" grows to four and Qt then shows it
        // literally.
        QCOMPARE(caption_text("Save & Exit"), QString("Save && Exit"));
        QCOMPARE(caption_text("&&"), QString("&&&&"));
        QCOMPARE(caption_text("OK"), QString("OK"));
    }

    void guardShowsTheFailureOnceInTheTablesLanguageAndReportsIt() {
        MessageTable messages;
        messages.Default_Messages();
        messages.apply_language_text("\xEF\xBB\xBF"
                                     "STR0042 = Datei %1 kein XML: %2 (Byte %3)\r\n"
                                     "STR0039 = Ordner %1 unvollendet: \xC2\xB6\r\n"
                                     "STR0044 = Unerwartet.\r\n");
        QtRecordingPrompter prompter;
        // A body that returns normally yields true and shows no error.
        QVERIFY(run_guarded(prompter, messages, [] {}));
        QVERIFY(prompter.shown().empty());
        QVERIFY(!run_guarded(prompter, messages, [] {
            throw ProjectError(MessageText(file_message::kNotXml, {"x.xml", "unexpected end", "12"}));
        }));
        // A failure in its context: both parts translated, the context's own blank kept.
        QVERIFY(!run_guarded(prompter, messages, [] {
            throw ProjectError(MessageText(file_message::kUnfinishedSave, {"P"}) +
                               MessageText(file_message::kCannotRemove, {"P/a", "Busy"}));
        }));
        // A standard exception is shown by its what() text, as "other" in the list below.
        QVERIFY(!run_guarded(prompter, messages, [] { throw std::runtime_error("other"); }));
        // A thrown value that is no exception falls back to the table's generic message,
        // "Unerwartet.".
        QVERIFY(!run_guarded(prompter, messages, [] { throw 42; }));
        // There are four failing calls and four entries, one each, in call order.
        QCOMPARE(prompter.errors(),
                 QStringList({"Datei x.xml kein XML: unexpected end (Byte 12)",
                              "Ordner P unvollendet: Cannot remove the file \"P/a\": Busy", "other",
                              "Unerwartet."}));
    }

    void recordingPrompterAnswersQueuedQuestionsAndFailsOnOthers() {
        QtRecordingPrompter prompter;
        // Queues one answer, which the next question consumes.
        prompter.answer_next(true);
        QVERIFY(prompter.question("Replace the file?"));
        // No answer is queued for the next question, so it fails the test. The expectation turns
        // that single failure into an expected one, and the call then returns false.
        QEXPECT_FAIL("", "a question the test did not expect fails it", Continue);
        const bool answer = prompter.question("Something nobody expected?");
        QVERIFY(!answer);
        // Both questions are recorded, the unexpected one too.
        QCOMPARE(prompter.texts(), QStringList({"Replace the file?", "Something nobody expected?"}));
    }

    void frameOkRunsTheDialogsCheckAndCancelChangesNothing() {
        ConfirmingFrame refusing(false);
        QCOMPARE(child<QLabel>(&refusing, "L_SW_Code")->text(), QString("CFG2093"));
        auto done = when_modal([](QWidget* d) {
            // The refusing frame runs its check twice and stays open. Cancel then rejects it
            // without any check.
            QTest::mouseClick(child<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
        });
        QCOMPARE(refusing.exec(), int(QDialog::Rejected));
        QVERIFY(*done);
        QCOMPARE(refusing.checks, 2);

        ConfirmingFrame accepting(true);
        // Return in the dialog presses OK as the default button, and one check accepts.
        done = when_modal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Return); });
        QCOMPARE(accepting.exec(), int(QDialog::Accepted));
        QVERIFY(*done);
        QCOMPARE(accepting.checks, 1);
    }

    // Ctrl+Return confirms from anywhere, a multi-line field too (where Return is a new line),
    // but never presses a disabled OK; the hints name the keys.
    void ctrlReturnConfirmsFromAMultiLineFieldAndTheHintsSaySo() {
        ConfirmingFrame frame(true);
        frame.set_texts("Save and close");
        QCOMPARE(child<QPushButton>(&frame, "Btn_OK")->toolTip(), QString("Save and close (Ctrl+Return)"));
        QCOMPARE(child<QPushButton>(&frame, "Btn_Cancel")->toolTip(), QString("Close without saving (Esc)"));
        frame.set_texts("");
        // With an empty hint, the OK caption takes the hint's place in the tooltip.
        QCOMPARE(child<QPushButton>(&frame, "Btn_OK")->toolTip(), QString("OK (Ctrl+Return)"));

        auto* text = new QPlainTextEdit(frame.content());
        auto* layout = new QVBoxLayout(frame.content());
        layout->addWidget(text);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        text->setFocus();
        // Return in a plain text edit is a new line, so OK is not pressed.
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(frame.checks, 0);
        child<QPushButton>(&frame, "Btn_OK")->setEnabled(false);
        // Ctrl+Return does nothing while OK is disabled.
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(frame.checks, 0);
        child<QPushButton>(&frame, "Btn_OK")->setEnabled(true);
        // Return on a button with the focus presses that button, not OK.
        auto* extra = new QPushButton(QStringLiteral("Extra"));
        // With autoDefault off, QPushButton does not click itself on Return. The expected single
        // press, with checks still 0, shows that the frame routes Return to the focused button
        // rather than to OK.
        extra->setAutoDefault(false);
        frame.add_button(extra);
        int extra_presses = 0;
        QObject::connect(extra, &QPushButton::clicked, [&] { ++extra_presses; });
        // The added button may become visible only after the layout is processed, so the check
        // retries.
        QTRY_VERIFY(extra->isVisible());
        extra->setFocus();
        QTest::keyClick(extra, Qt::Key_Return);
        QCOMPARE(extra_presses, 1);
        QCOMPARE(frame.checks, 0);
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(frame.checks, 1);
        // One accepted check sets the result and hides the frame.
        QCOMPARE(frame.result(), int(QDialog::Accepted));
        QVERIFY(!frame.isVisible());
    }

    void formShowRunsWhenTheDialogIsShownNotWhenItIsRestored() {
        ConfirmingFrame frame(true);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.showings, 1);
        // A minimize followed by a restore must not count as a new showing.
        frame.setWindowState(Qt::WindowMinimized);
        frame.setWindowState(Qt::WindowNoState);
        QCOMPARE(frame.showings, 1);
        frame.hide();
        // Hiding and then showing again runs FormShow a second time.
        frame.show();
        QCOMPARE(frame.showings, 2);
        frame.close();
    }

    void categoryPanelHeaderTogglesUnlessDisabledAndCollapsesToTheHeader() {
        QWidget window;
        auto* panel = new CategoryPanel(&window);
        panel->set_caption("1. Device");
        panel->set_content_height(80);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QToolButton* header = panel->header();
        QCOMPARE(header->height(), panel->header_height());
        // The panel starts expanded, with a height equal to the header plus the 80 set above.
        QCOMPARE(panel->height(), header->height() + 80);
        QSignalSpy by_user(panel, &CategoryPanel::toggled_by_user);

        // The panel collapses to the header alone, and its content is hidden.
        QTest::mouseClick(header, Qt::LeftButton);
        QVERIFY(!panel->is_expanded());
        QVERIFY(!panel->content()->isVisible());
        QCOMPARE(panel->height(), header->height());
        header->setFocus();
        // Space on the focused header toggles it as a click does.
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(panel->is_expanded());
        QVERIFY(panel->content()->isVisible());
        QCOMPARE(panel->height(), header->height() + 80);
        // The third toggle collapses the panel again, so the disabled part below starts collapsed.
        QTest::mouseClick(header, Qt::LeftButton);
        QCOMPARE(by_user.count(), 3);
        // Each signal carries the new state: false after the first click and true after Space.
        QCOMPARE(by_user.at(0).at(0).toBool(), false);
        QCOMPARE(by_user.at(1).at(0).toBool(), true);

        // Disabled, the header takes neither clicks nor keys; the program can still expand it.
        panel->setEnabled(false);
        QTest::mouseClick(header, Qt::LeftButton);
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(!panel->is_expanded());
        QCOMPARE(panel->height(), header->height());
        QCOMPARE(by_user.count(), 3);
        // A change made by the program restores the full height but does not emit toggled_by_user,
        // so the count stays 3.
        panel->set_expanded(true);
        QCOMPARE(panel->height(), header->height() + 80);
        QCOMPARE(by_user.count(), 3);
        window.close();
    }
};

QTEST_MAIN(CommonGuiTest)
#include "common_gui_test.moc"
