/*
 * Shows error, warning and question boxes through one helper, show_box, which picks the icon,
 * buttons, default button and owner window. It fills titles and button captions from the message
 * table, or from the English defaults before a table is set. Questions return true only when exec
 * answers Yes.
 */
#include "widgets/qt_prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include "lang/message_table.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

QWidget* QtPrompter::owner() const {
    // An open modal dialog takes precedence so the box stacks above it. parent_ is a QPointer, so
    // a deleted window yields null and the box has no owner.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_.data();
}

std::string QtPrompter::message(int index) const {
    return messages_ != nullptr ? (*messages_)[index] : std::string(english_default(index));
}

int QtPrompter::show_box(int icon, int title, const std::string& text, bool yes_no, bool default_no) const {
    const QMessageBox::StandardButtons buttons = yes_no ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), to_qstring(message(title)), to_qstring(text), buttons, owner());
    box.setTextFormat(Qt::PlainText);  // message texts come from files: never markup
    box.setDefaultButton(yes_no ? (default_no ? QMessageBox::No : QMessageBox::Yes) : QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    const auto caption = [&](QMessageBox::StandardButton which, int index) {
        // button returns null for buttons the box lacks, so only Ok, or else Yes and No, get
        // captions.
        if (QAbstractButton* button = box.button(which)) button->setText(caption_text(message(index)));
    };
    caption(QMessageBox::Ok, kOkButton);
    caption(QMessageBox::Yes, kYesButton);
    caption(QMessageBox::No, kNoButton);
    return box.exec();
}

void QtPrompter::error(const std::string& text) { show_box(QMessageBox::Critical, kErrorTitle, text, false); }

void QtPrompter::warning(const std::string& text) { show_box(QMessageBox::Warning, kWarningTitle, text, false); }

bool QtPrompter::question(const std::string& text) {
    return show_box(QMessageBox::Question, kQuestionTitle, text, true) == QMessageBox::Yes;
}

bool QtPrompter::question_default_no(const std::string& text) {
    return show_box(QMessageBox::Question, kQuestionTitle, text, true, true) == QMessageBox::Yes;
}

}  // namespace tessera::gui
