/*
 * Converts texts between UTF-8 std::string and QString, passing the explicit length so that
 * embedded NUL bytes survive. Also builds button captions and key hints from message-table texts.
 */
#include "widgets/qt_text.h"

#include "messages/message_fill_in.h"

namespace tessera::gui {

QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string to_utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString hint_with_keys(const std::string& pattern, const std::string& hint, const std::string& caption,
                       const QKeySequence& keys) {
    const std::string shown = hint.empty() ? caption : hint;
    return to_qstring(fill_in_message(pattern, {shown, to_utf8(keys.toString(QKeySequence::NativeText))}));
}

QString caption_text(std::string_view utf8) {
    QString text = to_qstring(utf8);
    // "Save & close" becomes "Save && close", which Qt shows with a single ampersand.
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return text;
}

}  // namespace tessera::gui
