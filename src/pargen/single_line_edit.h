#pragma once

// What a single-line field of the settings dialog keeps of an edit: a line break at the end of
// a pasted text is left out, a text with a line break or another control character inside is
// not taken, and a paste over the field's typing limit is cut to it (for digits-only fields to
// the digits) with a note that says so. Texts are UTF-16, as the edit controls hold them.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "messages/message_ref.h"
#include "pargen/typing_limits.h"

namespace tessera::pargen {

struct SingleLineEdit {
    bool taken = true;        // false: the field keeps the text it had
    std::u16string text;      // the field's text after the edit when taken
    std::size_t cursor = 0;   // where the cursor stands after the edit (UTF-16 units)
    MessageRef note;          // why a paste was refused or cut; empty when it was taken whole
};

// The outcome of an edit that turns `before` into `after` (typing, pasting, dropping, cutting)
// in a single-line field with the given typing limit (nullptr: no limit).
SingleLineEdit single_line_edit(const TypingLimit* limit, std::u16string_view before, std::u16string_view after);

// Whether a character is one a single-line field never holds: C0 and C1 controls, DEL and the
// Unicode line and paragraph separators.
bool is_control_character(char16_t c);

// What is wrong with a value a file brought into a single-line field, which is kept as it is:
// longer than the field's typing limit, or holding a control character. Empty when nothing is.
MessageRef loaded_text_note(const TypingLimit* limit, std::u16string_view text);

}  // namespace tessera::pargen
