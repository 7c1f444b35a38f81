/*
 * Shows error, warning and yes/no questions as plain-text message boxes, owned by the active modal
 * dialog if there is one, otherwise by the prompter's parent.
 */
#include "common/gui/qt_prompter.h"

#include <QApplication>
#include <QMessageBox>

#include "common/gui/qt_text.h"

namespace tessera::gui {

namespace {

int show_box(QWidget* owner, QMessageBox::Icon icon, const QString& title, const std::string& text,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button) {
    // Shown in plain text.
    QMessageBox box(icon, title, to_qstring(text), buttons, owner);
    box.setTextFormat(Qt::PlainText);  // message texts come from files: never markup
    box.setDefaultButton(default_button);
    box.setObjectName(QStringLiteral("MessageBox"));
    // Blocks in the box's own event loop until it is closed, and returns the button pressed.
    return box.exec();
}

}  // namespace

QWidget* QtPrompter::owner() const {
    // Owning the box by the open dialog keeps it above that dialog rather than behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_.data();
}

void QtPrompter::error(const std::string& text) {
    show_box(owner(), QMessageBox::Critical, QObject::tr("Error"), text, QMessageBox::Ok,
             QMessageBox::Ok);
}

void QtPrompter::warning(const std::string& text) {
    show_box(owner(), QMessageBox::Warning, QObject::tr("Warning"), text, QMessageBox::Ok,
             QMessageBox::Ok);
}

bool QtPrompter::question(const std::string& text) {
    // Any result other than Yes, including a box closed some other way, counts as no.
    return show_box(owner(), QMessageBox::Question, QObject::tr("Confirm"), text,
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

}  // namespace tessera::gui
