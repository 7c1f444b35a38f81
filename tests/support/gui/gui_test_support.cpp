#include "support/gui/gui_test_support.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/gui/application.h"
#include "app/gui/main_window.h"
#include "app/program_folder.h"
#include "app/startup.h"
#include "common/paths.h"

namespace fs = std::filesystem;

namespace tessera::testing {

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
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

ProgramFolder::ProgramFolder()
    : home_("TESSERA_HOME", QByteArray::fromStdString(path_to_utf8(dir_.path()))) {}

std::set<std::string> ProgramFolder::tree() const {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(path())) {
        out.insert(path_to_utf8(fs::relative(e.path(), path())));
    }
    return out;
}

AppRig::AppRig() = default;
AppRig::~AppRig() = default;

TFTesseraFirmWare& AppRig::start() {
    Form_Create(state, resolve_program_folder());
    app = std::make_unique<Application>(state, prompter);
    window = &app->main_window();
    window->show();
    return *window;
}

QString AppRig::msg(int index) const { return QString::fromStdString(state.msg(index)); }

namespace {

QObject& pending_actions() {
    static QObject* holder = new QObject(qApp);
    return *holder;
}

}  // namespace

void cancel_modal_actions() {
    for (QObject* timer : pending_actions().children()) delete timer;
}

bool no_window_left_open() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) return false;
    }
    return true;
}

std::shared_ptr<bool> when_modal(std::function<void(QWidget*)> action, int timeout_ms) {
    auto done = std::make_shared<bool>(false);
    auto* timer = new QTimer(&pending_actions());
    auto waited = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != nullptr && modal->isVisible()) {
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
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
}

UrlRecorder::~UrlRecorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void click(QWidget* root, const char* name) {
    QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
}

QString use_offscreen_screen(int width, int height) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("offscreen")) return {};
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
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    return config;
}

}  // namespace tessera::testing
