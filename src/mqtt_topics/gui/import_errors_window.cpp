/*
 * Shows the problems that stopped a CSV import in its own non-modal window. show_errors fills the
 * list with one item per error and tags each item that maps to a grid cell with its row and
 * column. It then calls Set_Lang so the heading names the new file, and fit_to_screen, which sizes
 * and places the window before it appears. A click or Enter on a tagged item emits cell_chosen
 * with the table kind kept from the last show_errors call; untagged items do nothing.
 */
#include "mqtt_topics/gui/import_errors_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/topic_csv_import.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kImportCaption = 1172;  // "Import CSV..."
constexpr int kNotImported = 1187;    // "The file \"%1\" was not imported; nothing changed:"
constexpr int kClickHint = 1219;
constexpr int kClose = 1220;

// Row and column live in item data under two user roles, as qulonglong because QVariant holds no
// size_t. An item without them has no cell to jump to.
constexpr int kRowRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;

// The list shows this many lines before it scrolls, screen height permitting.
constexpr int kShownLines = 20;
constexpr int kWidth = 760;

}  // namespace

ImportErrorsWindow::ImportErrorsWindow(const MessageTable& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("ImportErrors"));
    setWindowFlag(Qt::Window);
    setModal(false);
    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("L_ImportHeading"));
    heading_->setWordWrap(true);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("LB_ImportErrors"));
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    hint_ = new QLabel(this);
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("Btn_Close"));
    close_->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint_, 1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    // itemClicked serves the mouse and itemActivated the keyboard's Enter; both lead to choose.
    connect(list_, &QListWidget::itemClicked, this, &ImportErrorsWindow::choose);
    connect(list_, &QListWidget::itemActivated, this, &ImportErrorsWindow::choose);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    Set_Lang();
}

void ImportErrorsWindow::Set_Lang() {
    // The window title drops trailing dots and then blanks: a caption ending in "..." loses all
    // three.
    QString title = to_qstring(messages_[kImportCaption]);
    while (title.endsWith(QLatin1Char('.'))) title.chop(1);
    setWindowTitle(title.trimmed());
    // file_name_ is empty until the first show_errors, which sets it before calling here, so the
    // heading names the file just read.
    heading_->setText(to_qstring(fill_in_message(messages_[kNotImported], {to_utf8(file_name_)})));
    list_->setAccessibleName(heading_->text());  // what a screen reader says of the list
    hint_->setText(to_qstring(messages_[kClickHint]));
    close_->setText(caption_text(messages_[kClose]));
}

void ImportErrorsWindow::show_errors(TopicTableKind kind, const QString& file_name,
                                     const TopicCsvRead& read) {
    kind_ = kind;
    file_name_ = file_name;
    list_->clear();
    for (const TopicCsvError& error : read.errors) {
        auto* item =
            new QListWidgetItem(to_qstring(messages_.text(topic_csv_import_error_text(read, error))), list_);
        if (const std::optional<GridCell> cell = topic_csv_error_cell(read, error)) {
            item->setData(kRowRole, QVariant::fromValue<qulonglong>(cell->row));
            item->setData(kColumnRole, QVariant::fromValue<qulonglong>(cell->column));
        }
    }
    // Set_Lang runs once file_name_ is set, and fit_to_screen runs after the list is filled,
    // because the height it computes depends on the item count.
    Set_Lang();
    fit_to_screen();
    show();
    raise();
    activateWindow();
}

void ImportErrorsWindow::choose(QListWidgetItem* item) {
    if (item == nullptr || !item->data(kRowRole).isValid()) return;
    emit cell_chosen(kind_, static_cast<std::size_t>(item->data(kRowRole).toULongLong()),
                     static_cast<std::size_t>(item->data(kColumnRole).toULongLong()));
}

// Wide enough for a line, high enough for kShownLines of them, never past the screen's free
// area: the list scrolls instead.
void ImportErrorsWindow::fit_to_screen() {
    // The line height is the larger of the first row's size hint and the font height, so an empty
    // list still gets a usable line.
    const int line = std::max(list_->sizeHintForRow(0), fontMetrics().height());
    // Between 3 and kShownLines lines: 1 error sizes for 3, 5 for 5, and 50 for 20, with the rest
    // scrolling.
    const int lines = std::min(std::max(list_->count(), 3), kShownLines);
    list_->setMinimumHeight(line * 3 + 2 * list_->frameWidth());
    int height = line * lines + 2 * list_->frameWidth() + heading_->sizeHint().height() +
                 close_->sizeHint().height() + 4 * layout()->spacing() +
                 2 * layout()->contentsMargins().top();
    int width = kWidth;
    QWidget* anchor = parentWidget() != nullptr ? parentWidget() : this;
    if (const QScreen* screen = anchor->screen()) {
        const QRect free = screen->availableGeometry();
        // Room for the window's frame and title bar, which the screen's free area must hold too.
        const int frame = std::max(0, frameGeometry().height() - geometry().height());
        // For example, a free area 1000 high with a 30-pixel frame caps the height at 1000*4/5-30
        // = 770, and the width keeps 40 pixels of the free width clear.
        height = std::min(height, free.height() * 4 / 5 - frame);
        width = std::min(width, free.width() - 40);
        resize(width, height);
        QRect placed(QPoint(0, 0), frameGeometry().size().expandedTo(QSize(width, height + frame)));
        placed.moveCenter(anchor->frameGeometry().center());
        // std::clamp needs its upper bound no lower than its lower bound, and the std::max keeps
        // it so. A window taller than the free area is therefore pinned to the area's top.
        placed.moveTop(
            std::clamp(placed.top(), free.top(), std::max(free.top(), free.bottom() - placed.height())));
        placed.moveLeft(
            std::clamp(placed.left(), free.left(), std::max(free.left(), free.right() - placed.width())));
        move(placed.topLeft());
        return;
    }
    resize(width, height);
}

}  // namespace tessera::gui
