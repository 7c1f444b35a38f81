#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/app_state.h"
#include "support/gui/qt_recording_prompter.h"
#include "support/temp_dir.h"

namespace tessera {
class Application;
class TFTesseraFirmWare;
}

namespace tessera::testing {

// Sets an environment variable for the lifetime of the object and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> previous_;
};

// A fresh program folder, named by TESSERA_HOME while the object lives.
class ProgramFolder {
public:
    ProgramFolder();
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }
    // Every path below the folder, relative to it, for "nothing was written" checks.
    std::set<std::string> tree() const;

private:
    TempDir dir_;
    ScopedEnv home_;
};

// The application as main() builds it, on a fresh program folder: files can be placed in the
// folder before start() runs Form_Create and creates the main window.
struct AppRig {
    ProgramFolder home;
    AppState state;
    QtRecordingPrompter prompter;
    std::unique_ptr<Application> app;     // the program as main builds it
    TFTesseraFirmWare* window = nullptr;  // its main window

    AppRig();
    ~AppRig();
    TFTesseraFirmWare& start();
    // The message-table text as the widgets show it.
    QString msg(int index) const;
    // The folder of project `name` in the program folder (not created).
    std::filesystem::path project(const std::string& name) const;
    // Creates that folder and names it the last project in Tessera.xml, so start() opens it.
    void make_last_project(const std::string& name) const;
};

// Runs the action on the next modal dialog once it is shown (polling the event loop, so it
// also works when called just before the code that opens the dialog with exec()). When no
// dialog appears within the time-out the returned flag stays false.
std::shared_ptr<bool> when_modal(std::function<void(QWidget*)> action, int timeout_ms = 5000);
// Drops every action still waiting for a dialog, so none reaches into the next test.
void cancel_modal_actions();

// True when no top-level window is left visible: every test ends with this.
bool no_window_left_open();

// Receives every address the program hands to QDesktopServices::openUrl for http and https
// while the object lives, instead of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

// A named child of a window, or nullptr.
template <class T>
T* child(const QObject* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Clicks the named push button of a window with the left mouse button.
void click(QWidget* root, const char* name);

// Before the QApplication exists: the offscreen platform gets one screen of this size (a
// laptop's 1366 x 768, an office's 1280 x 1024), so placement and size rules are tested on
// the screens users have. Other platforms are left as they are. Returns the screen's file,
// which may go once the QApplication exists.
QString use_offscreen_screen(int width, int height);

}  // namespace tessera::testing

// A Qt Test main() whose program runs on an offscreen screen of the given size.
#define TESSERA_QTEST_MAIN_ON_SCREEN(TestObject, width, height)   \
    int main(int argc, char** argv) {                              \
        const QString screen_file =                                \
            tessera::testing::use_offscreen_screen(width, height); \
        QApplication app(argc, argv);                              \
        if (!screen_file.isEmpty()) QFile::remove(screen_file);    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                   \
        TestObject test;                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                 \
        return QTest::qExec(&test, argc, argv);                    \
    }

namespace tessera::testing {

// The controls below root that the Tab key reaches (shown, enabled or not) whose name a
// screen reader could not say, as "objectName (class)"; and, among those that have one, the
// names two controls of the same role share ("IP Address" on four fields). Both empty for a
// dialog where every stop says what it is.
QStringList unnamed_controls(const QWidget* root);
QStringList shared_control_names(const QWidget* root);

// Whether the control looks different with the keyboard's focus than without: it takes the
// focus by Tab from the control before it, so the style draws its focus indicator.
bool shows_keyboard_focus(QWidget* control);

// Keys as a user types them: to the widget that has the keyboard focus; the test fails when
// no widget has it.
QWidget* focused();
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void type(const QString& text);

}  // namespace tessera::testing
