/*
 * Gives Qt dialog tests their fixtures and probes. `ScopedEnv` and `ProgramFolder` point
 * `TESSERA_HOME` at a temporary folder, and `AppRig` builds the application on it once files are
 * placed. `when_modal` queues polling timers under one holder so `cancel_modal_actions` can drop
 * them between tests. `use_offscreen_screen` must run before the `QApplication` exists. The
 * accessibility and keyboard helpers walk the Tab stops below a widget and send keys to whichever
 * widget has the focus.
 */
#include "support/gui/gui_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMap>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/program_folder.h"
#include "app/startup.h"
#include "common/paths.h"
#include "common/program_folder_layout.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "support/settings_text.h"

namespace fs = std::filesystem;

namespace tessera::testing {

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
    // `previous_` stays empty when the variable was unset, so the destructor can tell "unset" from
    // "set to an empty value".
    if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        qputenv(name_.constData(), *previous_);
    } else {
        qunsetenv(name_.constData());
    }
}

// `dir_` is declared before `home_`, so the folder exists before `TESSERA_HOME` is set to its
// path.
ProgramFolder::ProgramFolder()
    : home_("TESSERA_HOME", QByteArray::fromStdString(path_to_utf8(dir_.path()))) {}

std::set<std::string> ProgramFolder::tree() const {
    std::set<std::string> out;
    // Directories and files alike are listed, so an empty folder gives an empty set.
    for (const auto& e : fs::recursive_directory_iterator(path())) {
        out.insert(path_to_utf8(fs::relative(e.path(), path())));
    }
    return out;
}

AppRig::AppRig() = default;
AppRig::~AppRig() = default;

TFTesseraFirmWare& AppRig::start() {
    // `Form_Create` fills `state` first, because the `Application` is built on that state.
    Form_Create(state, resolve_program_folder());
    app = std::make_unique<Application>(state, prompter);
    window = &app->main_window();
    window->show();
    return *window;
}

QString AppRig::msg(int index) const { return QString::fromStdString(state.msg(index)); }

fs::path AppRig::project(const std::string& name) const { return program_folders(home.path()).projects / name; }

void AppRig::make_last_project(const std::string& name) const {
    fs::create_directories(project(name));
    write_bytes(home / program_layout::kSettingsFile, settings_xml(name, "English", "0", "0"));
}

namespace {

// Created once and parented to `qApp`, so the first call needs a live `QApplication`; every
// pending dialog timer is its child.
QObject& pending_actions() {
    static QObject* holder = new QObject(qApp);
    return *holder;
}

}  // namespace

void cancel_modal_actions() {
    // Deleting a timer stops it, so its action can no longer run in a later test.
    for (QObject* timer : pending_actions().children()) delete timer;
}

bool no_window_left_open() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) return false;
    }
    return true;
}

// Polls every 10 ms; `waited` adds 10 per tick, so a 5000 ms time-out gives up after 500 ticks.
std::shared_ptr<bool> when_modal(std::function<void(QWidget*)> action, int timeout_ms) {
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer(&pending_actions());
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    // The timer is the connection's context, so the lambda dies with the timer; the shared
    // pointers keep `done` and the tick count alive.
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
            // The timer stops before the action runs, so each call acts on one dialog only, even
            // if the action opens another modal.
            timer->stop();
            timer->deleteLater();
            *done = true;
            action(modal);
            return;
        }
        *waited += 10;
        if (*waited >= timeout_ms) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return done;
}

UrlRecorder::UrlRecorder() {
    // Qt calls the slot named `open` for each http and https address passed to `openUrl`.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

UrlRecorder::~UrlRecorder() {
    // Without unsetting, a later `openUrl` would be routed to a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void click(QWidget* root, const char* name) {
    QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
}

QString use_offscreen_screen(int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset or offscreen platform is replaced; any other platform returns an empty string, so
    // the caller has nothing to remove.
    if (!platform.isEmpty() && !platform.startsWith("offscreen")) return {};
    // The process id in the name keeps test programs that run in parallel from sharing one file.
    const QString config = QDir(QDir::tempPath())
                               .filePath(QStringLiteral("tessera-screen-%1x%2-%3.json")
                                             .arg(width)
                                             .arg(height)
                                             .arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    // The platform string is read when the `QApplication` is built, so it must be set before then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    return config;
}

namespace {

// The Tab stops below root: controls that take the focus by Tab, shown with root.
QList<QWidget*> tab_stops(const QWidget* root) {
    QList<QWidget*> stops;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // A widget with a focus proxy is skipped, so a compound control counts once, as its proxy.
        if ((w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || w->focusProxy() != nullptr) continue;
        // `isVisibleTo(root)` counts controls that would show with `root`, even before `root` is
        // on screen.
        if (!w->isVisibleTo(root)) continue;
        stops << w;
    }
    return stops;
}

QString accessible_name(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    // Trimming makes a name of only spaces count as unnamed.
    return face != nullptr ? face->text(QAccessible::Name).trimmed() : QString();
}

}  // namespace

QStringList unnamed_controls(const QWidget* root) {
    QStringList unnamed;
    for (QWidget* w : tab_stops(root)) {
        if (accessible_name(w).isEmpty()) {
            unnamed << w->objectName() + " (" + QString::fromLatin1(w->metaObject()->className()) + ")";
        }
    }
    return unnamed;
}

QStringList shared_control_names(const QWidget* root) {
    // A tab bar and the table of its page may share the page's name: a screen reader says
    // which is which by their roles. Two controls of one kind may not.
    QMap<QString, int> count;
    for (QWidget* w : tab_stops(root)) {
        const QString name = accessible_name(w);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        // Role -1 stands for a widget without an accessible interface.
        const int role = face != nullptr ? static_cast<int>(face->role()) : -1;
        // The role is part of the key, so a tab bar and a table sharing "Page" are counted apart.
        if (!name.isEmpty()) ++count[name + " (role " + QString::number(role) + ")"];
    }
    QStringList shared;
    for (auto it = count.cbegin(); it != count.cend(); ++it) {
        // Four fields named "IP Address" with one role give the entry "IP Address (role N) x4".
        if (it.value() > 1) shared << it.key() + " x" + QString::number(it.value());
    }
    return shared;
}

bool shows_keyboard_focus(QWidget* control) {
    // Walks back to the nearest visible, enabled Tab stop; when there is none, the walk ends at
    // `control` itself.
    QWidget* before = control->previousInFocusChain();
    while (before != control && (!before->isVisible() || !before->isEnabled() ||
                                 (before->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)) {
        before = before->previousInFocusChain();
    }
    before->setFocus(Qt::OtherFocusReason);
    // The picture without focus is taken before Tab moves the focus onto `control`.
    const QImage without = control->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    // The focus moves with the window system's activation, which can lag behind on a busy
    // machine: wait for it rather than reading it at once.
    if (!QTest::qWaitFor([control] { return control->hasFocus(); }, 5000)) return false;
    return control->grab().toImage() != without;
}

QWidget* focused() {
    QWidget* w = QApplication::focusWidget();
    // `qFail` records the failure and returns, so `nullptr` comes back and the callers send no
    // key.
    if (w == nullptr) QTest::qFail("no widget has the keyboard focus", __FILE__, __LINE__);
    return w;
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWidget* w = focused()) QTest::keyClick(w, key, modifiers);
}

void type(const QString& text) {
    for (const QChar c : text) {
        // Each character is a separate key click on the widget that has the focus at that moment,
        // so a focus move caused by one key applies to the next character.
        if (QWidget* w = focused()) QTest::keyClick(w, c.toLatin1());
    }
}

}  // namespace tessera::testing
