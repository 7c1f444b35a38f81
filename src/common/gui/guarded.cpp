#include "common/gui/guarded.h"

#include <exception>
#include <string>

namespace tessera::gui {

bool run_guarded(Prompter& prompter, const std::function<void()>& operation) {
    std::string failure;
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "Unexpected error.";
    }
    // Shown outside the handler, so the message box's own event loop runs no code inside it.
    prompter.error(failure);
    return false;
}

}  // namespace tessera::gui
