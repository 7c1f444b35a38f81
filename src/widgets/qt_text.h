#pragma once

#include <QKeySequence>
#include <QString>

#include <string>
#include <string_view>

namespace tessera::gui {

// The core keeps UTF-8 std::string, the widgets QString; texts cross here and nowhere else.
QString to_qstring(std::string_view utf8);
std::string to_utf8(const QString& text);

// A text for a button or check-box caption: "&" would otherwise turn the next letter into a
// mnemonic and vanish from the caption, so it is doubled to show as itself.
QString caption_text(std::string_view utf8);

// A control's hint with the keys that press it, after the table's pattern "%1 (%2)":
// "Close the dialog and save (Ctrl+Return)". An empty hint gives the caption instead.
QString hint_with_keys(const std::string& pattern, const std::string& hint, const std::string& caption,
                       const QKeySequence& keys);

}  // namespace tessera::gui
