/*
 * A busy window shown while the updater runs: a label with the elapsed seconds and the limit above
 * a progress bar that only shows activity. It cannot be closed from its title bar or with Escape.
 * The owner calls set_elapsed as time passes, and the label is rebuilt only when the whole second
 * changes.
 */
#include "update/gui/updater_progress.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "lang/message_table.h"
#include "update/updater_handoff.h"
#include "widgets/qt_text.h"

namespace tessera {

// The customize hint with only the title hint leaves a title bar without its close and other
// buttons.
UpdaterProgress::UpdaterProgress(const MessageTable& messages, std::uint32_t limit_ms, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      messages_(messages),
      limit_ms_(limit_ms) {
    setObjectName(QStringLiteral("F_Updater_Progress"));
    setWindowTitle(gui::to_qstring(messages_[updater_message::kProgressTitle]));
    setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("L_Updater_Running"));
    label_->setTextFormat(Qt::PlainText);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("PB_Updater_Running"));
    bar->setRange(0, 0);  // busy: the updater reports no progress of its own
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar);
    // This fills the label before the window is sized; shown_seconds_ starts at the largest value,
    // so this first call with 0 always sets the text.
    set_elapsed(0);
    // The size is fixed to fit the first text, at least 360 pixels wide, so the window keeps its
    // size while the text changes.
    setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

void UpdaterProgress::set_elapsed(std::uint64_t elapsed_ms) {
    const std::uint64_t seconds = elapsed_ms / 1000;
    // Within the same second nothing is looked up or redrawn; for example, 1500 ms and 1999 ms
    // both show 1.
    if (seconds == shown_seconds_) return;
    shown_seconds_ = seconds;
    label_->setText(gui::to_qstring(messages_.text(updater_running_message(elapsed_ms, limit_ms_))));
}

QString UpdaterProgress::text() const { return label_->text(); }

// Refuses any close request that arrives as a close event, so the window stays up until its owner
// hides it.
void UpdaterProgress::closeEvent(QCloseEvent* event) { event->ignore(); }

void UpdaterProgress::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // Escape would close it
    QDialog::keyPressEvent(event);
}

}  // namespace tessera
