#include "widgets/guarded.h"

#include <exception>
#include <string>

#include "common/project_error.h"
#include "lang/message_table.h"

namespace tessera::gui {

bool run_guarded(Prompter& prompter, const MessageTable& messages, const std::function<void()>& operation) {
    MessageText failure;
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        failure = message_of(e);
    } catch (...) {
        failure = MessageText(kUnexpectedErrorMessage);
    }
    // Shown outside the handler, so the message box's own event loop runs no code inside it.
    prompter.error(messages.text(failure));
    return false;
}

}  // namespace tessera::gui
