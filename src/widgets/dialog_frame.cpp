/*
 * Builds the shared dialog frame from three stacked parts (a white title panel, the stretching
 * content widget and a button panel) and routes keys and show events through it. A click on Btn_OK
 * runs the virtual Btn_OKClick, and a click on Btn_Cancel rejects. showEvent centres the dialog
 * and then calls the virtual FormShow, but only for shows the program asks for. keyPressEvent
 * decides which button, if any, Return presses before it falls back to QDialog.
 */
#include "widgets/dialog_frame.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

// The plain-text format keeps any markup in message-table texts from being rendered as rich text.
QLabel* plain_label(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* panel(const QString& name, int height, QWidget* parent) {
    auto* p = new QWidget(parent);
    p->setObjectName(name);
    p->setFixedHeight(height);
    // Without automatic background filling, the Window colour set on the palette (white for the
    // title) would not be painted.
    p->setAutoFillBackground(true);
    return p;
}

}  // namespace

DialogFrame::DialogFrame(const std::string& sw_code, QWidget* parent) : QDialog(parent) {
    setModal(true);
    // Removes only the title bar's context-help button and keeps every other flag as it was.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QWidget* title = panel(QStringLiteral("P_Title"), kTitleHeight, this);
    QPalette title_palette = title->palette();
    title_palette.setColor(QPalette::Window, Qt::white);
    title->setPalette(title_palette);
    sw_code_ = plain_label(QStringLiteral("L_SW_Code"), title);
    sw_code_->setText(to_qstring(sw_code));
    QFont big = sw_code_->font();
    big.setPointSize(20);
    big.setBold(true);
    sw_code_->setFont(big);
    // The same mid-grey palette is reused for the description label below.
    QPalette grey = sw_code_->palette();
    grey.setColor(QPalette::WindowText, QColor(128, 128, 128));
    sw_code_->setPalette(grey);
    sw_desc_ = plain_label(QStringLiteral("L_SW_Desc"), title);
    QFont bold = sw_desc_->font();
    bold.setBold(true);
    sw_desc_->setFont(bold);
    sw_desc_->setPalette(grey);
    auto* title_layout = new QVBoxLayout(title);
    title_layout->setContentsMargins(12, 4, 12, 4);
    title_layout->setSpacing(0);
    title_layout->addWidget(sw_code_);
    title_layout->addWidget(sw_desc_);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("P_Content"));

    QWidget* buttons = panel(QStringLiteral("P_Buttons"), kButtonPanelHeight, this);
    ok_ = new QPushButton(buttons);
    ok_->setObjectName(QStringLiteral("Btn_OK"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(buttons);
    cancel_->setObjectName(QStringLiteral("Btn_Cancel"));
    button_layout_ = new QHBoxLayout(buttons);
    button_layout_->setContentsMargins(8, 4, 8, 4);
    button_layout_->addStretch(1);
    button_layout_->addWidget(ok_);
    button_layout_->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    // Only the content gets a stretch factor, so any extra height goes to it while the title and
    // button panels keep their fixed heights.
    layout->addWidget(content_, 1);
    layout->addWidget(buttons);

    // Calling through the lambda lets a subclass's override of Btn_OKClick run; the base version
    // just accepts.
    connect(ok_, &QPushButton::clicked, this, [this] { Btn_OKClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void DialogFrame::showEvent(QShowEvent* event) {
    // A spontaneous show is the window system showing the window again (restored from the
    // task bar): it stays where it is, with what it holds.
    const bool shown_by_program = !event->spontaneous();
    if (shown_by_program) {
        // Moves the dialog so its centre meets the centre of the available area. For example, a
        // 400 by 300 dialog on a 1920 by 1040 area at the origin goes to 959 - 199, 519 - 149,
        // which is 760, 370. Without a screen, the position is left as it is.
        if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    // FormShow runs after QDialog's own show handling, and not at all for spontaneous shows.
    if (shown_by_program) FormShow();
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    // Qt::Key_Enter is the keypad's Enter key, and Qt::Key_Return is the main one.
    const bool return_key = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Ctrl+Return confirms from anywhere a control leaves it to the dialog, a multi-line field
    // too (where Return starts a new line); a control with a use of its own for it (the topic
    // grid opens a template) keeps it. A disabled OK is not pressed. Escape is QDialog's Cancel.
    if (return_key && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        // The keypad flag is masked out so that Ctrl with keypad Enter counts too, while
        // Ctrl+Shift+Return does not. The key is accepted even when OK is disabled or hidden, so
        // it never reaches QDialog's default-button handling.
        if (ok_->isEnabled() && ok_->isVisible()) ok_->click();
        event->accept();
        return;
    }
    const bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && return_key) {
        // focusWidget is the control in the dialog that holds the focus; the cast yields null for
        // anything that is not a button.
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        const bool pressable =
            button != nullptr && button != ok_ && !button->isCheckable() &&
            (qobject_cast<QPushButton*>(button) != nullptr || qobject_cast<QToolButton*>(button) != nullptr);
        // Checkable buttons and OK itself fall through to QDialog. A pressable but disabled button
        // still swallows the key, so the default button is not pressed in its place.
        if (pressable) {
            if (button->isEnabled()) button->click();
            event->accept();
            return;
        }
    }
    // Leaves QDialog to handle Return for the default button, Escape as reject, and every other
    // key.
    QDialog::keyPressEvent(event);
}

void DialogFrame::add_button(QPushButton* button) {
    // The button is moved into the button panel first. Inserting it at OK's current index shifts
    // OK one place right, so each later button lands between the earlier ones and OK.
    button->setParent(ok_->parentWidget());
    button_layout_->insertWidget(button_layout_->indexOf(ok_), button);
    // Puts OK directly after the new button in the tab chain.
    setTabOrder(button, ok_);
}

void DialogFrame::set_client_size(int width, int height, bool fixed) {
    if (fixed) {
        // setFixedSize pins both the minimum and maximum size, so the user cannot resize; resize
        // only sets the starting size.
        setFixedSize(width, height);
    } else {
        resize(width, height);
    }
}

void DialogFrame::set_frame_texts(const std::string& caption, const std::string& description,
                                  const std::string& ok, const std::string& ok_hint,
                                  const std::string& cancel, const std::string& cancel_hint,
                                  const std::string& key_hint) {
    setWindowTitle(to_qstring(caption));
    sw_desc_->setText(to_qstring(description));
    // caption_text doubles any '&' so that it shows literally instead of making a mnemonic.
    ok_->setText(caption_text(ok));
    // The hints name ok_keys and cancel_keys, but the keys themselves are handled in keyPressEvent
    // and QDialog, so the two must be kept in step.
    ok_->setToolTip(hint_with_keys(key_hint, ok_hint, ok, ok_keys()));
    cancel_->setText(caption_text(cancel));
    cancel_->setToolTip(hint_with_keys(key_hint, cancel_hint, cancel, cancel_keys()));
}

QKeySequence DialogFrame::ok_keys() { return QKeySequence(Qt::CTRL | Qt::Key_Return); }

QKeySequence DialogFrame::cancel_keys() { return QKeySequence(Qt::Key_Escape); }

}  // namespace tessera::gui
