#include "widgets/exact_text_edit.h"

#include <QFontDatabase>
#include <QMimeData>
#include <QTextDocument>

namespace tessera::gui {

namespace {

// The text as the editor holds it: every line break one LF.
QString with_lf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
    text.replace(QChar::LineSeparator, QChar(u'\n'));
    return text;
}

QString line_break_of(const QString& text, const QString& otherwise) {
    if (text.contains(QStringLiteral("\r\n"))) return QStringLiteral("\r\n");
    if (text.contains(QChar(u'\n'))) return QStringLiteral("\n");
    return otherwise;
}

}  // namespace

ExactTextEdit::ExactTextEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
}

void ExactTextEdit::set_exact_text(const QString& text) {
    exact_ = text;
    line_break_ = line_break_of(text, QStringLiteral("\n"));
    setPlainText(text);
}

QString ExactTextEdit::shown_text() const {
    // The raw text keeps every character (a no-break space too); blocks are separated by
    // paragraph separators.
    return with_lf(document()->toRawText());
}

QString ExactTextEdit::exact_text() const {
    const QString shown = shown_text();
    if (shown == with_lf(exact_)) return exact_;
    if (line_break_ == QStringLiteral("\n")) return shown;
    QString text = shown;
    text.replace(QChar(u'\n'), line_break_);
    return text;
}

void ExactTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString pasted = source->text();
    line_break_ = line_break_of(pasted, line_break_);
    QPlainTextEdit::insertFromMimeData(source);
    // A text pasted in place of everything is kept exactly as pasted.
    if (shown_text() == with_lf(pasted)) exact_ = pasted;
}

}  // namespace tessera::gui
