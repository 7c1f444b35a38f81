#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace tessera::gui {

// A multi-line plain-text editor, in a fixed-width font without wrapping, that gives back a
// text exactly as it was given or pasted: line breaks (CR LF or LF) and every character
// stay as they were. Lines typed later take the line break of the text given or pasted.
class ExactTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ExactTextEdit(QWidget* parent = nullptr);

    void set_exact_text(const QString& text);
    QString exact_text() const;

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    QString shown_text() const;

    QString exact_;
    QString line_break_ = QStringLiteral("\n");
};

}  // namespace tessera::gui
