#pragma once

#include <string>
#include <string_view>

namespace tessera {

// Text from outside (a server's answer, a project's client ID, a language file) as it may go
// to a terminal or a report: control characters (C0, DEL, C1) shown as "\n", "\r", "\t" or
// "\xNN" / "\uNNNN", the characters that reorder or split lines on screen (bidirectional
// controls, U+2028, U+2029) as "\uNNNN", and bytes that are not UTF-8 as "\xNN". Everything
// else is kept, so ordinary text reads unchanged.
std::string printable_text(std::string_view utf8);

}  // namespace tessera
