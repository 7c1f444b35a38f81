#pragma once

#include <functional>

#include "common/prompter.h"

namespace tessera {
class MessageTable;
}

namespace tessera::gui {

// Runs one user operation at its boundary: a ProjectError (or any other exception) is shown
// in one error box, in the language of the table, and abandons that operation, never the
// program. Exceptions must not cross Qt's event loop. Returns false when the operation was
// abandoned.
bool run_guarded(Prompter& prompter, const MessageTable& messages, const std::function<void()>& operation);

}  // namespace tessera::gui
