// The options dialog, the new-version check and the About dialog, as the program builds
// them: language pages and switching, the option flags, the check against a server on
// 127.0.0.1 (the window keeps answering while it waits), and the main window's timer.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <string>

#include "app/gui/about_dialog.h"
#include "app/gui/new_project_dialog.h"
#include "app/gui/soft_options_dialog.h"
#include "app/gui/version_checker.h"
#include "app/http_get.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/gui/gui_test_support.h"
#include "support/local_http_server.h"
#include "support/settings_text.h"

namespace fs = std::filesystem;
using namespace tessera;
using namespace tessera::testing;

namespace {

// The language files kept in the source tree, copied into a test's program folder when a test
// needs them.
const fs::path kShipped = fs::path(TESSERA_SOURCE_DIR) / "share" / "LANGUAGE";

// Puts the German language file and its flag into the program folder's LANGUAGE directory,
// creating it if needed and overwriting earlier copies.
void ship_german(const ProgramFolder& home) {
    fs::create_directories(home / "LANGUAGE");
    for (const char* name : {"Deutsch.lng", "Deutsch.bmp"}) {
        fs::copy_file(kShipped / name, home / "LANGUAGE" / name, fs::copy_options::overwrite_existing);
    }
}

// Reads a label's text, or else a button's. This relies on child returning null when the named
// widget is not a QLabel, since language entries such as L_L2 are push buttons.
QString text_of(const QWidget* root, const char* name) {
    if (auto* label = child<QLabel>(root, name)) return label->text();
    return child<QAbstractButton>(root, name)->text();
}

// Clicks a check box on its page, as a user would after choosing the page.
void tick(QWidget* dialog, const char* name) {
    // Shows the box's page first, because its parent widget is the page in PC_Options. It then
    // clicks five pixels from the left edge at half height, on the box itself.
    auto* box = child<QCheckBox>(dialog, name);
    child<QTabWidget>(dialog, "PC_Options")->setCurrentWidget(box->parentWidget());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Shown on its page (the page itself may be in the back).
bool shown(const QWidget* root, const char* name) { return !child<QWidget>(root, name)->isHidden(); }

// The libcurl client with a short whole-request time-out, for a server that never answers.
class QuickTimeout final : public HttpGet {
public:
    // Copies the request with a 1.5 second total time-out before passing it to the libcurl client,
    // so a server that never answers ends the check quickly. The stop token is passed on
    // unchanged.
    HttpReply get(const HttpRequest& request, std::stop_token stop) override {
        HttpRequest quick = request;
        quick.total_timeout_ms = 1500;
        calls++;
        return CurlHttpGet().get(quick, stop);
    }
    // Atomic because the test thread reads it while get may run on the checker's side. The
    // silent-server test expects exactly one call.
    std::atomic<int> calls{0};
};

// A maker's site that answers only when the test lets it, so a check can be held running.
class GatedHttp final : public HttpGet {
public:
    // Blocks until release() or until a stop is requested on the token. It then answers "VER.
    // 9.999", which the program reads as a newer version.
    HttpReply get(const HttpRequest&, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        open_.wait(lock, stop, [this] { return released_; });
        return HttpReply{true, "VER. 9.999", ""};
    }
    // The flag is set under the mutex before waking waiters, so a get that checks the predicate
    // just before can't miss the release.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any open_;
    bool released_ = false;
};

struct MakerAt {
    // Points the program's maker address at the given URL for this object's lifetime. Tests
    // declare it before the AppRig, so the address is in place when the application starts.
    explicit MakerAt(const std::string& url) : env("TESSERA_MAKER_URL", QByteArray::fromStdString(url)) {}
    ScopedEnv env;
};

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        cancel_modal_actions();
        QVERIFY(no_window_left_open());
    }

    // Seven language files at six entries per page make two pages: A, B, C, Deutsch, E and F on
    // page 1, G alone on page 2.
    void sevenLanguagesMakeTwoPages() {
        AppRig rig;
        for (const char* name : {"A", "B", "C", "Deutsch", "E", "F", "G"}) {
            write_bytes(rig.home / "LANGUAGE" / (std::string(name) + ".lng"), "STR0000 = x\r\n");
        }
        fs::copy_file(kShipped / "Deutsch.bmp", rig.home / "LANGUAGE" / "Deutsch.bmp");
        rig.start();
        TFSoftOptions& d = rig.app->options_dialog();
        d.show();
        // The dialog opens at 509x373 on the language page, at page 1 with Prev hidden.
        QCOMPARE(d.size(), QSize(509, 373));
        QCOMPARE(child<QTabWidget>(&d, "PC_Options")->currentWidget()->objectName(), QString("TS_Language"));
        QCOMPARE(text_of(&d, "L_Page_Lang"), QString("Page 1 / 2"));
        QVERIFY(!shown(&d, "Btn_Prev"));
        QVERIFY(shown(&d, "Btn_Next"));
        const char* page_one[] = {"A", "B", "C", "Deutsch", "E", "F"};
        for (int k = 0; k < 6; ++k) {
            const QByteArray name = "L_L" + QByteArray::number(k + 1);
            QVERIFY(shown(&d, name));
            QCOMPARE(text_of(&d, name), QString(page_one[k]));
        }
        // Only Deutsch has a flag, and there is no DefaultFlag.bmp: the others show no picture.
        QVERIFY(shown(&d, "I_L4"));
        QVERIFY(!child<QLabel>(&d, "I_L4")->pixmap().isNull());
        QVERIFY(!shown(&d, "I_L1"));

        QTest::mouseClick(child<QPushButton>(&d, "Btn_Next"), Qt::LeftButton);
        QCOMPARE(text_of(&d, "L_Page_Lang"), QString("Page 2 / 2"));
        QVERIFY(shown(&d, "Btn_Prev"));
        QVERIFY(!shown(&d, "Btn_Next"));
        QCOMPARE(text_of(&d, "L_L1"), QString("G"));
        for (const char* hidden : {"L_L2", "L_L3", "L_L4", "L_L5", "L_L6", "I_L2", "I_L6"}) QVERIFY2(!shown(&d, hidden), hidden);

        // With DefaultFlag.bmp every language shows a picture.
        fs::copy_file(kShipped / "DefaultFlag.bmp", rig.home / "LANGUAGE" / "DefaultFlag.bmp");
        QTest::mouseClick(child<QPushButton>(&d, "Btn_Prev"), Qt::LeftButton);
        QCOMPARE(text_of(&d, "L_Page_Lang"), QString("Page 1 / 2"));
        QVERIFY(shown(&d, "I_L1"));
        QTest::mouseClick(child<QPushButton>(&d, "Btn_Cancel"), Qt::LeftButton);
        rig.window->close();
    }

    void aSwitchAnsweredNoChangesNothing() {
        AppRig rig;
        ship_german(rig.home);
        TFTesseraFirmWare& w = rig.start();
        TFSoftOptions& d = rig.app->options_dialog();
        d.show();
        rig.prompter.answer_next(false);
        // With only German shipped, L_L1 is Deutsch. No to the question leaves the language in
        // use, the main window's texts and the selected-language label as they were.
        QTest::mouseClick(child<QPushButton>(&d, "L_L1"), Qt::LeftButton);
        QCOMPARE(rig.prompter.texts(), QStringList{"Do you want to change the Language from English to Deutsch?"});
        QCOMPARE(d.Language_In_Use(), std::string("English"));
        QCOMPARE(text_of(&w, "L_Begin"), QString("Begin"));
        QCOMPARE(text_of(&d, "L_Sel_Lang"), QString("Selected Language : English"));
        // OK after the refused switch keeps English in the settings.
        QTest::mouseClick(child<QPushButton>(&d, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(rig.state.settings.Current_Language, std::string("English"));
        w.close();
    }

    void aSwitchThenCancelKeepsTheTextsButNotTheSetting() {
        AppRig rig;
        ship_german(rig.home);
        TFTesseraFirmWare& w = rig.start();
        // Yes switches the texts at once: the dialog itself turns German before it closes.
        auto done = when_modal([&](QWidget* d) {
            rig.prompter.answer_next(true);
            // A click on the flag picture also selects the language, the same as a click on the
            // entry.
            QTest::mouseClick(child<QLabel>(d, "I_L1"), Qt::LeftButton);  // the flag takes the click too
            QCOMPARE(text_of(d, "L_Sel_Lang"), QString("Gewählte Sprache: Deutsch"));
            QCOMPARE(d->windowTitle(), QString("Software-Optionen"));
            QTest::mouseClick(child<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(*done);
        // Every dialog shows German now; the About dialog keeps its English.
        QCOMPARE(text_of(&w, "L_Begin"), QString("Start"));
        QCOMPARE(text_of(&w, "Btn_New"), QString("Neue Konfiguration"));
        QCOMPARE(rig.window->new_project_dialog()->windowTitle(), QString("Neue Konfiguration anlegen"));
        TFAbout& about = rig.app->about_dialog();
        QCOMPARE(about.windowTitle(), QString("About..."));
        QCOMPARE(text_of(&about, "Label3"), QString("Version :"));
        QCOMPARE(text_of(&about, "Label6"), QString("Software Code : "));
        QCOMPARE(rig.state.settings.Current_Language, std::string("English"));
        // Nothing is written while the window is open. Closing it writes Tessera.xml, still with
        // English.
        QVERIFY(!fs::exists(rig.home / "Tessera.xml"));
        w.close();
        QCOMPARE(read_settings_file(rig.home / "Tessera.xml").Current_Language, std::string("English"));
    }

    // The About dialog opens with the focus on its close button: Return and Escape close it,
    // and the address link (which opens the browser) is only reached with Tab.
    void aboutClosesWithReturnAndEscapeAndNeverOpensTheLinkByItself() {
        AppRig rig;
        rig.start();
        TFAbout& about = rig.app->about_dialog();
        auto* close = child<QPushButton>(&about, "LbButton1");
        // Each key is tried on a fresh showing. The focus starts on the close button, Tab reaches
        // the link label and Backtab comes back, then the key closes the dialog. Polled, because
        // the closing may be handled after the key.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            about.show();
            about.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&about));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(close));
            QTest::keyClick(close, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QLabel>(&about, "Label4")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(close));
            QTest::keyClick(QApplication::focusWidget(), key);
            QTRY_VERIFY(!about.isVisible());
        }
        about.show();
        about.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&about));
        QVERIFY2(shows_keyboard_focus(child<QLabel>(&about, "Label4")), "the link shows its focus");
        about.close();
        rig.window->close();
    }

    void okStoresTheLanguageAndTheFourFlags() {
        AppRig rig;
        ship_german(rig.home);
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([&](QWidget* d) {
            rig.prompter.answer_next(true);
            QTest::mouseClick(child<QPushButton>(d, "L_L1"), Qt::LeftButton);
            // The four boxes start unticked, and each tick turns one on. The saved file then holds
            // Deutsch and all four flags.
            for (const char* box : {"CB_En_Con", "CB_Update", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"}) {
                tick(d, box);
            }
            QTest::mouseClick(child<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(*done);
        // The file is read before the window closes, so OK itself writes the settings.
        const Settings saved = read_settings_file(rig.home / "Tessera.xml");
        QCOMPARE(saved.Current_Language, std::string("Deutsch"));
        QVERIFY(saved.Opt_Internet && saved.Opt_Update && saved.Opt_Jump_Field && saved.Opt_Auto_Size);
        // With internet and updates on after OK, the main window's update timer runs.
        QVERIFY(child<QTimer>(&w, "Timer_Update")->isActive());
        w.close();
    }

    void internetOffDisablesTheUpdateChoicesButKeepsTheirTick() {
        AppRig rig;
        write_bytes(rig.home / "Tessera.xml", settings_xml("", "English", "1", "1"));
        TFTesseraFirmWare& w = rig.start();
        // The checks wait until after OK, so a failing one can't leave the dialog open in its
        // modal loop.
        auto done = when_modal([&](QWidget* d) {
            auto* en_con = child<QCheckBox>(d, "CB_En_Con");
            auto* update = child<QCheckBox>(d, "CB_Update");
            auto* check = child<QPushButton>(d, "Btn_Check_Update");
            const bool enabled_before = update->isEnabled() && check->isEnabled();
            // Unticking CB_En_Con disables both the update box and the check button, while the
            // update box keeps its tick.
            tick(d, "CB_En_Con");
            QVERIFY(!en_con->isChecked());
            const bool enabled_after = update->isEnabled() || check->isEnabled();
            const bool still_ticked = update->isChecked();
            QTest::mouseClick(child<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
            QVERIFY(enabled_before);
            QVERIFY(!enabled_after);
            QVERIFY(still_ticked);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(*done);
        // After OK, Opt_Update stays set while Opt_Internet is off, and the update timer is
        // stopped.
        QVERIFY(!rig.state.settings.Opt_Internet);
        QVERIFY(rig.state.settings.Opt_Update);
        QVERIFY(!child<QTimer>(&w, "Timer_Update")->isActive());
        w.close();
    }

    void checkAtOnceAnnouncesANewerVersionOrNone_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("newer");
        // The program's version is 1.003, as the About dialog shows: only 1.004 counts as newer.
        // An empty reply makes the server answer a 404 error page, which also counts as no update.
        QTest::newRow("newer") << "VER. 1.004" << true;
        QTest::newRow("same") << "VER. 1.003" << false;
        QTest::newRow("none") << "VER. 0.000" << false;
        QTest::newRow("error page") << "" << false;
    }

    void checkAtOnceAnnouncesANewerVersionOrNone() {
        QFETCH(QString, reply);
        QFETCH(bool, newer);
        // A 404 page for the error case, otherwise a 200 reply with the version text.
        LocalHttpServer server(reply.isEmpty() ? LocalHttpServer::reply_with("<html>gone</html>", 404)
                                               : LocalHttpServer::reply_with(reply.toStdString()));
        MakerAt maker(server.base_url());
        // Collects the URLs the program asks to open, so link activations can be counted without a
        // browser.
        UrlRecorder urls;
        AppRig rig;
        write_bytes(rig.home / "Tessera.xml", settings_xml("", "English", "1", "1"));
        rig.start();
        TFSoftOptions& d = rig.app->options_dialog();
        d.show();
        auto* link = child<QLabel>(&d, "LL_Check_Update");
        // The result link stays hidden until a check on the update page (index 1) ends.
        QVERIFY(!shown(&d, "LL_Check_Update"));
        child<QTabWidget>(&d, "PC_Options")->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(&d, "Btn_Check_Update"), Qt::LeftButton);
        QTRY_VERIFY(!rig.app->version_checker().running());
        QVERIFY(shown(&d, "LL_Check_Update"));
        QVERIFY(child<QPushButton>(&d, "Btn_Check_Update")->isEnabled());
        if (newer) {
            QVERIFY(link->text().contains("New Version Available. Click Here for more Details"));
            // Signals the link as a click on it would. Exactly one URL is opened, and its fragment
            // is kept.
            emit link->linkActivated(QString::fromStdString(server.base_url() + "/Home/download/download.asp#GWY2093"));
            QCOMPARE(urls.urls.size(), 1);
            QCOMPARE(urls.urls[0].fragment(), QString("GWY2093"));
        } else {
            QCOMPARE(link->text(), QString("No Update Available"));
        }
        // One check makes one request, whatever the reply.
        QCOMPARE(server.requests().size(), std::size_t{1});
        // Hidden again at the next showing.
        d.hide();
        d.show();
        QVERIFY(!shown(&d, "LL_Check_Update"));
        d.reject();
        rig.window->close();
    }

    void aSilentServerEndsByTheTimeOutWhileTheWindowAnswers() {
        // Accepts the connection but never answers. Only the 1.5 second time-out of QuickTimeout
        // ends the request.
        LocalHttpServer server("");  // accepts, never answers
        MakerAt maker(server.base_url());
        ProgramFolder home;
        AppState state;
        Form_Create(state, home.path());
        state.settings.Opt_Internet = state.settings.Opt_Update = true;
        QtRecordingPrompter prompter;
        auto http = std::make_unique<QuickTimeout>();
        QuickTimeout& calls = *http;
        // The application is built directly instead of through AppRig, so it gets the QuickTimeout
        // client. Both update flags are set before it is built.
        Application app(state, prompter, std::move(http));
        TFSoftOptions& d = app.options_dialog();
        d.show();
        auto* check = child<QPushButton>(&d, "Btn_Check_Update");
        child<QTabWidget>(&d, "PC_Options")->setCurrentIndex(1);
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(text_of(&d, "LL_Check_Update"), QString("Checking for a new version..."));
        // While a check runs, the button is disabled and the link reads "Checking for a new
        // version...".
        QVERIFY(!check->isEnabled());  // no second check while one runs
        // The event loop keeps running while the request waits.
        bool answered = false;
        // A queued call that runs only if the event loop keeps turning while the request waits.
        QTimer::singleShot(0, &d, [&] { answered = true; });
        QTRY_VERIFY(answered);
        QVERIFY(app.version_checker().running());
        // A tick of the main window's timer joins the running check instead of starting one.
        QVERIFY(QMetaObject::invokeMethod(child<QTimer>(&app.main_window(), "Timer_Update"), "timeout"));
        // Waits up to 10 seconds for the time-out. The result is "No Update Available" and the
        // button is enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(!app.version_checker().running(), 10000);
        QCOMPARE(text_of(&d, "LL_Check_Update"), QString("No Update Available"));
        QCOMPARE(calls.calls.load(), 1);
        QCOMPARE(server.requests().size(), std::size_t{1});
        QVERIFY(check->isEnabled());
        d.reject();
    }

    // A result that arrives after the dialog was closed and opened again belongs to the
    // showing that asked: the new showing stays without it.
    void aCheckResultBelongsToTheShowingThatAsked() {
        ProgramFolder home;
        AppState state;
        Form_Create(state, home.path());
        state.settings.Opt_Internet = state.settings.Opt_Update = true;
        QtRecordingPrompter prompter;
        auto http = std::make_unique<GatedHttp>();
        GatedHttp& gate = *http;
        Application app(state, prompter, std::move(http));
        TFSoftOptions& d = app.options_dialog();
        d.show();
        child<QTabWidget>(&d, "PC_Options")->setCurrentIndex(1);
        // The gate holds this check open while the dialog is closed and shown again. The new
        // showing hides the link.
        QTest::mouseClick(child<QPushButton>(&d, "Btn_Check_Update"), Qt::LeftButton);
        QVERIFY(shown(&d, "LL_Check_Update"));
        d.reject();
        d.show();
        QVERIFY(!shown(&d, "LL_Check_Update"));
        // The released result arrives after the reshowing, so the link stays hidden and the button
        // is enabled.
        gate.release();
        QTRY_VERIFY(!app.version_checker().running());
        QVERIFY(!shown(&d, "LL_Check_Update"));
        QVERIFY(child<QPushButton>(&d, "Btn_Check_Update")->isEnabled());
        // A check asked in this showing shows its result.
        QTest::mouseClick(child<QPushButton>(&d, "Btn_Check_Update"), Qt::LeftButton);
        QTRY_VERIFY(!app.version_checker().running());
        QVERIFY(shown(&d, "LL_Check_Update"));
        QVERIFY(text_of(&d, "LL_Check_Update").contains("New Version Available"));
        d.reject();
    }

    // A language file the program would not read (over 64 MB) is refused when chosen, with the
    // reason naming the file: no question, the texts stay, OK keeps the language as it was.
    void aLanguageFileOver64MbIsRefusedOnSelection() {
        AppRig rig;
        ship_german(rig.home);
        write_bytes(rig.home / "LANGUAGE" / "Huge.lng", "STR0015 = Riesig\r\n");
        // Grows the file to 64 * 1024 * 1024 + 1 = 67,108,865 bytes, one byte over the limit,
        // while it keeps its readable first line.
        fs::resize_file(rig.home / "LANGUAGE" / "Huge.lng", 64u * 1024u * 1024u + 1u);
        TFTesseraFirmWare& w = rig.start();
        TFSoftOptions& d = rig.app->options_dialog();
        d.show();
        // Languages are listed by name, so Huge follows Deutsch at L_L2.
        QCOMPARE(text_of(&d, "L_L2"), QString("Huge"));
        QTest::mouseClick(child<QPushButton>(&d, "L_L2"), Qt::LeftButton);
        // The one message names the file, and no question is asked. The language, the main
        // window's texts and, after OK, the setting all stay English.
        QCOMPARE(rig.prompter.texts().size(), 1);
        QVERIFY2(rig.prompter.texts()[0].contains("Huge.lng"), qPrintable(rig.prompter.texts()[0]));
        QCOMPARE(d.Language_In_Use(), std::string("English"));
        QCOMPARE(text_of(&w, "Btn_New"), QString("New Configuration"));
        QTest::mouseClick(child<QPushButton>(&d, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(rig.state.settings.Current_Language, std::string("English"));
        // One that can be read is still taken, with the keyboard too.
        d.show();
        rig.prompter.answer_next(true);
        auto* deutsch = child<QPushButton>(&d, "L_L1");
        deutsch->setFocus();
        // Return on the focused entry selects it like a click. With the queued Yes, Deutsch
        // becomes the language in use.
        QTest::keyClick(deutsch, Qt::Key_Return);
        QCOMPARE(d.Language_In_Use(), std::string("Deutsch"));
        d.reject();
        w.close();
    }

    // The language entries are buttons (a screen reader says so) named by their language, and
    // the style shows which one has the focus.
    void languageEntriesAreButtonsThatShowTheirFocus() {
        AppRig rig;
        ship_german(rig.home);
        rig.start();
        TFSoftOptions& d = rig.app->options_dialog();
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* entry = child<QPushButton>(&d, "L_L1");
        QCOMPARE(entry->accessibleName(), QString("Deutsch"));
        QCOMPARE(entry->focusPolicy(), Qt::StrongFocus);
        // Starts from the control before the entry in the focus chain, so Tab moves the focus onto
        // the entry.
        QWidget* before = entry->previousInFocusChain();
        before->setFocus();
        const QImage without_focus = entry->grab().toImage();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(entry->hasFocus());
        // The entry's picture with the focus must differ from the one without, so the style draws
        // the focus.
        QVERIFY(entry->grab().toImage() != without_focus);
        rig.prompter.answer_next(false);
        // Space activates the focused entry and asks the change question. It is answered No, so
        // the language stays.
        QTest::keyClick(entry, Qt::Key_Space);
        QCOMPARE(rig.prompter.texts(), QStringList{"Do you want to change the Language from English to Deutsch?"});
        d.reject();
        rig.window->close();
    }

    void timerTicksAtOneMinuteThenEveryTwoHours() {
        LocalHttpServer server(LocalHttpServer::reply_with("VER. 1.004"));
        MakerAt maker(server.base_url());
        UrlRecorder urls;
        AppRig rig;
        write_bytes(rig.home / "Tessera.xml", settings_xml("", "English", "1", "1"));
        TFTesseraFirmWare& w = rig.start();
        auto* timer = child<QTimer>(&w, "Timer_Update");
        auto* ll_update = child<QLabel>(&w, "LL_Update");
        // The first tick comes after 60000 ms (one minute). Invoking timeout starts a check and
        // stops the timer until the result.
        QCOMPARE(timer->interval(), 60000);
        QVERIFY(timer->isActive());
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        QVERIFY(!timer->isActive());  // off while the check runs
        // Confirming the options meanwhile does not start a second tick.
        w.apply_update_timer();
        QVERIFY(!timer->isActive());
        QTRY_VERIFY(ll_update->isVisible());
        QVERIFY(ll_update->text().contains("New Version Available. Click Here for more Details"));
        // After the result the interval becomes 7200000 ms (2 * 60 * 60 * 1000, two hours) and the
        // timer runs again. The label shows the newer version and its link opens once.
        QCOMPARE(timer->interval(), 7200000);
        QVERIFY(timer->isActive());
        emit ll_update->linkActivated(QString::fromStdString(server.base_url() + "/Home/download/download.asp#GWY2093"));
        QCOMPARE(urls.urls.size(), 1);

        // Turned off and on again: the two-hour interval stays.
        rig.state.settings.Opt_Update = false;
        // Turning updates off stops the timer but leaves the label as it was. Turning them on
        // again restarts with the two-hour interval, not the one-minute one.
        w.apply_update_timer();
        QVERIFY(!timer->isActive());
        QVERIFY(ll_update->isVisible());  // keeps its last state until the next tick
        rig.state.settings.Opt_Update = true;
        w.apply_update_timer();
        QCOMPARE(timer->interval(), 7200000);
        QVERIFY(timer->isActive());
        w.close();
    }

    void aTickWhoseResultComesAfterTheOptionsWentOffLeavesTheTimerOff() {
        LocalHttpServer server(LocalHttpServer::reply_with("VER. 1.000"));
        MakerAt maker(server.base_url());
        AppRig rig;
        write_bytes(rig.home / "Tessera.xml", settings_xml("", "English", "1", "1"));
        TFTesseraFirmWare& w = rig.start();
        auto* timer = child<QTimer>(&w, "Timer_Update");
        QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
        // Internet is turned off while the tick's check runs. When it ends, the timer stays off
        // with the two-hour interval and the label stays hidden.
        rig.state.settings.Opt_Internet = false;
        w.apply_update_timer();
        QTRY_VERIFY(!rig.app->version_checker().running());
        QVERIFY(!timer->isActive());
        QVERIFY(!child<QLabel>(&w, "LL_Update")->isVisible());
        QCOMPARE(timer->interval(), 7200000);
        w.close();
    }

    void aboutShowsFixedTextsAndBothLinksOpenTheHomePage() {
        // Port 9 on the local host: both clicks only record the URL, and nothing is fetched.
        MakerAt maker("http://127.0.0.1:9");
        UrlRecorder urls;
        AppRig rig;
        TFTesseraFirmWare& w = rig.start();
        auto done = when_modal([&](QWidget* d) {
            QCOMPARE(d->windowTitle(), QString("About..."));
            QCOMPARE(d->size(), QSize(425, 148));
            QCOMPARE(text_of(d, "Label1"), QString("Software Tessera "));
            QCOMPARE(text_of(d, "Label2"), QString("EtherNet/IP / MQTT - Converter"));
            QCOMPARE(text_of(d, "Label9"), QString("CFG2093"));
            QCOMPARE(text_of(d, "Label10"), QString("1.003"));
            QCOMPARE(text_of(d, "Label12"), QString("DOC2093"));
            // The link label shows the maker address without its scheme.
            QCOMPARE(text_of(d, "Label4"), QString("127.0.0.1:9"));
            QVERIFY(!child<QLabel>(d, "Image2")->pixmap().isNull());
            QTest::mouseClick(child<QLabel>(d, "Image2"), Qt::LeftButton);
            QTest::mouseClick(child<QLabel>(d, "Label4"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, "LbButton1"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Info"), Qt::LeftButton);
        QVERIFY(*done);
        QCOMPARE(urls.urls.size(), 2);
        // Both clicks, on the picture and on the link, open the home page: the maker address plus
        // /HOME/default.asp with frompg set to the code shown in Label9.
        QCOMPARE(urls.urls[0], QUrl("http://127.0.0.1:9/HOME/default.asp?frompg=CFG2093"));
        QCOMPARE(urls.urls[1], urls.urls[0]);
        w.close();
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
