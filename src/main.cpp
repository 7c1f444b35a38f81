// The configurator: one process-wide state, the main window over it, and the event loop.
#include <QApplication>
#include <QMessageBox>

#include <exception>

#include "app/app_state.h"
#include "app/gui/main_window.h"
#include "app/program_folder.h"
#include "app/startup.h"
#include "common/gui/qt_prompter.h"
#include "common/gui/qt_text.h"
#include "update/gui/boot_dialog.h"
#include "update/gui/update_device.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessera CFG2093"));

    tessera::AppState state;
    try {
        tessera::Form_Create(state, tessera::resolve_program_folder());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Tessera CFG2093"),
                              tessera::gui::to_qstring(e.what()));
        return 1;
    }

    tessera::gui::QtPrompter prompter;
    // Creates the project dialogs with it; the dialogs of the other steps are created here,
    // after the main window, and plug into it through set_step_actions and add_set_lang.
    tessera::TFTesseraFirmWare window(state, prompter);
    prompter.set_parent(&window);

    tessera::TFBoot boot(state, prompter, &window);
    window.add_set_lang([&boot] { boot.Set_Lang(); });
    tessera::StepActions actions;
    actions.update_device = [&state, &boot] { tessera::Update_Device(state, boot); };
    window.set_step_actions(actions);

    window.show();
    return QApplication::exec();
}
