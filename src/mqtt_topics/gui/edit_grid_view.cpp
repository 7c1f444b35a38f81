#include "mqtt_topics/gui/edit_grid_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "mqtt_topics/grid_selection.h"
#include "mqtt_topics/gui/grid_cell_delegate.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "widgets/qt_text.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kRowHeight = 22;
constexpr int kRowNumberWidth = 40;

}  // namespace

EditGridView::EditGridView(GridTableModel& model, Options options, QWidget* parent)
    : QTableView(parent), model_(model), options_(std::move(options)) {
    setModel(&model_);
    setItemDelegate(new GridCellDelegate(model_.grid(), this));
    // Blocks of cells: dragging, Shift+click, Shift+arrows, Ctrl+A, and whole rows by their numbers.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // A click on the current cell opens its editor through delayed_edit_, not the view's own
    // delayed editing: while that waits, the view drops typed keys.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    delayed_edit_ = new QTimer(this);
    delayed_edit_->setSingleShot(true);
    connect(delayed_edit_, &QTimer::timeout, this, [this] {
        if (state() != QAbstractItemView::EditingState && currentIndex().isValid()) edit(currentIndex());
    });
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsMovable(false);
    columns->setHighlightSections(true);
    columns->setMinimumSectionSize(16);
    connect(columns, &QHeaderView::sectionDoubleClicked, this, &EditGridView::header_double_clicked);

    // Fixed row heights and a fixed row-number column: nothing is measured per row.
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kRowHeight);
    rows->setMinimumWidth(kRowNumberWidth);
    rows->setDefaultAlignment(Qt::AlignCenter);

    // The corner above the row numbers carries the row-number column's caption ("N").
    corner_ = findChild<QAbstractButton*>();
    if (corner_ != nullptr) corner_->installEventFilter(this);
    setCornerButtonEnabled(false);

    apply_columns();
}

void EditGridView::apply_columns() {
    const GridModel& grid = model_.grid();
    // A caption in the header's font, with the header's margins on both sides and room for
    // the frame between sections.
    const QFontMetrics header_metrics(horizontalHeader()->font());
    const auto caption_width = [&](std::string_view text) {
        return header_metrics.horizontalAdvance(to_qstring(text));
    };
    const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 4;
    for (std::size_t c = 0; c < grid.column_count(); ++c) {
        const int section = static_cast<int>(c);
        const GridColumn& column = grid.column(c);
        // Column 0 is shown as the fixed row numbers at the left.
        const bool shown = c > 0 && column.shown;
        setColumnHidden(section, !shown);
        if (shown) setColumnWidth(section, header_fit_width(grid, c, caption_width, margin));
    }
}

std::optional<GridBlock> EditGridView::selected_block() const {
    std::vector<GridCell> cells;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        cells.push_back({GridTableModel::grid_row(index), static_cast<std::size_t>(index.column())});
    }
    if (cells.empty()) cells.push_back(current_cell());
    return block_of_cells(model_.grid(), cells);
}

GridCell EditGridView::current_cell() const {
    const QModelIndex index = currentIndex();
    if (!index.isValid()) return {};
    return {GridTableModel::grid_row(index), static_cast<std::size_t>(index.column())};
}

void EditGridView::go_to(GridCell cell) {
    const QModelIndex index = model_.index_of(cell.row, cell.column);
    if (!index.isValid()) return;
    setCurrentIndex(index);
    scrollTo(index);
}

void EditGridView::finish_editing() {
    if (state() != QAbstractItemView::EditingState) return;
    QWidget* focused = QApplication::focusWidget();
    while (focused != nullptr && focused->parentWidget() != viewport()) focused = focused->parentWidget();
    if (focused == nullptr) return;
    commitData(focused);
    QTableView::closeEditor(focused, QAbstractItemDelegate::NoHint);
}

bool EditGridView::jump_from_current() {
    const bool jump = options_.jump_field && options_.jump_field();
    const GridKeyOutcome outcome = Grid_Enter_Next_Cell(model_.grid(), current_cell(), kEnterKey, jump);
    if (outcome.move_to) go_to(*outcome.move_to);
    return outcome.swallowed;
}

void EditGridView::keyPressEvent(QKeyEvent* event) {
    delayed_edit_->stop();  // a key after a click: the key opens the editor, and is kept
    const int key = event->key();
    const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (control) {
            const GridCell cell = current_cell();
            if (cell.row >= 1 && on_cell_double_click) on_cell_double_click(cell);
        } else if (state() == QAbstractItemView::EditingState) {
            // Passed on by an open cell editor: the delegate commits and closes it, and the
            // move follows from closeEditor, once.
        } else if (!jump_from_current()) {
            QTableView::keyPressEvent(event);
        }
        event->accept();  // never the dialog's default button
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Ctrl+Tab belongs to the pages around the grid; Tab and Shift+Tab walk the row and
        // leave the grid at its ends, instead of walking every row of the table.
        if (control || !tab_within_row(key == Qt::Key_Tab)) {
            event->ignore();
            return;
        }
        event->accept();
        return;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier &&
        state() != QAbstractItemView::EditingState) {
        // The selected cells are cleared, not opened for typing.
        if (const std::optional<GridBlock> block = selected_block(); block && on_clear) on_clear(*block);
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        // An open cell editor takes its own Escape; here it is the dialog's (Cancel).
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool EditGridView::tab_within_row(bool forward) {
    const GridCell cell = current_cell();
    const std::vector<std::size_t>& shown = model_.grid().shown_data_columns();
    if (cell.row < 1 || shown.empty()) return false;
    const auto place = std::find(shown.begin(), shown.end(), cell.column);
    if (place == shown.end()) return false;
    if (forward) {
        if (std::next(place) == shown.end()) return false;
        go_to({cell.row, *std::next(place)});
    } else {
        if (place == shown.begin()) return false;
        go_to({cell.row, *std::prev(place)});
    }
    return true;
}

void EditGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // A delegate may ask to close an editor the view already closed (a queued commit after
    // the current cell moved): that is no second Enter.
    const bool was_open = state() == QAbstractItemView::EditingState;
    QTableView::closeEditor(editor, hint);
    // Enter in a cell editor commits it (SubmitModelCache); with the jump option it then moves on.
    if (was_open && hint == QAbstractItemDelegate::SubmitModelCache) jump_from_current();
}

void EditGridView::mousePressEvent(QMouseEvent* event) {
    delayed_edit_->stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    pressed_on_current_ = index.isValid() && index == currentIndex();
    QTableView::mousePressEvent(event);
}

void EditGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (pressed_on_current_ && event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
        state() != QAbstractItemView::EditingState) {
        delayed_edit_->start(QApplication::doubleClickInterval());
    }
    pressed_on_current_ = false;
}

void EditGridView::keyboardSearch(const QString&) {}

void EditGridView::mouseDoubleClickEvent(QMouseEvent* event) {
    delayed_edit_->stop();
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton && on_cell_double_click) {
        setCurrentIndex(index);
        if (on_cell_double_click({GridTableModel::grid_row(index), static_cast<std::size_t>(index.column())})) {
            event->accept();
            return;
        }
    }
    QTableView::mouseDoubleClickEvent(event);
}

void EditGridView::header_double_clicked(int section) {
    const bool auto_size = options_.auto_size && options_.auto_size();
    const QFontMetrics metrics(font());
    const QFontMetrics header_metrics(horizontalHeader()->font());
    const auto width = Grid_Header_Auto_Size(
        model_.grid(), GridCell{0, static_cast<std::size_t>(section)}, auto_size,
        [&](std::string_view text) { return std::max(metrics.horizontalAdvance(to_qstring(text)),
                                                     header_metrics.horizontalAdvance(to_qstring(text))); });
    if (width) setColumnWidth(section, *width);
}

bool EditGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        QPainter painter(corner_);
        QStyleOptionHeader option;
        option.initFrom(corner_);
        // The corner selects nothing, yet reads as a header.
        option.state |= QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Active);
        option.rect = corner_->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.textAlignment = Qt::AlignCenter;
        option.text = to_qstring(model_.grid().cell(0, 0));
        style()->drawControl(QStyle::CE_Header, &option, &painter, corner_);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

}  // namespace tessera::gui
