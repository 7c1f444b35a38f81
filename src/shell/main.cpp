// The configurator: one process-wide state, the main window over it, and the event loop.
#include <QApplication>

#include <exception>

#include "app/app_state.h"
#include "app/program_folder.h"
#include "app/shipped_files.h"
#include "app/startup.h"
#include "common/process_signals.h"
#include "common/project_error.h"
#include "lang/message_table.h"
#include "shell/application.h"
#include "shell/main_window.h"
#include "widgets/qt_prompter.h"

int main(int argc, char** argv) {
    tessera::prepare_process_signals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessera CFG2093"));

    tessera::AppState state;
    tessera::gui::QtPrompter prompter;
    try {
        tessera::Form_Create(state, tessera::resolve_program_folder(), tessera::shipped_language_folder());
    } catch (const std::exception& e) {
        // In the user's language when the start-up got as far as loading it, else in English.
        const tessera::MessageText message = tessera::message_of(e);
        if (state.messages.size() > 0) {
            prompter.set_messages(&state.messages);
            prompter.error(state.messages.text(message));
        } else {
            prompter.error(message.english());
        }
        return 1;
    }

    prompter.set_messages(&state.messages);
    tessera::Application application(state, prompter);
    tessera::TFTesseraFirmWare& window = application.main_window();
    prompter.set_parent(&window);

    window.show();
    return QApplication::exec();
}
