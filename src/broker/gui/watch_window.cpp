/*
 * The watch window: a table of the watched rows and a table of messages that matched no row, both
 * fed by a WatchSession and redrawn by a timer, plus pause, clear, CSV export and sending a test
 * value to the selected row. start_watch builds rows_ from the topic tables, creates and starts
 * the session, then the timer. Each refresh reads the session's status, and only when its revision
 * changed or redraw_ is set rebuilds both models' lines under the session's lock. update_controls
 * asks watch_controls which controls are usable from the session's state, the selection and the
 * payload. stop_watch stops the timer and session, refreshes once more and drops the session; the
 * destructor, closeEvent and reject all call it.
 */
#include "broker/gui/watch_window.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "broker/report_text.h"
#include "broker/watch_view.h"
#include "common/atomic_file.h"
#include "common/paths.h"
#include "common/prompter.h"
#include "pargen/pargen_fields.h"
#include "widgets/exact_text_edit.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

namespace gui {

// A read-only table of texts for the watch: headings, cells, a tooltip per line for one
// column (the whole payload) and cells marked as flagged (a verdict that says something is
// wrong), drawn on a light red ground.
class WatchTextModel final : public QAbstractTableModel {
public:
    // payload_column is the column whose tooltip shows a line's whole payload instead of its cell
    // text.
    WatchTextModel(std::size_t payload_column, QObject* parent)
        : QAbstractTableModel(parent), payload_column_(static_cast<int>(payload_column)) {}

    // cells holds one text per column; flagged may be shorter than cells, and columns past its end
    // are not flagged; an empty whole_payload means the payload cell's own text is its tooltip.
    struct Line {
        std::vector<QString> cells;
        std::vector<bool> flagged;
        QString whole_payload;
    };

    void set_headings(const std::vector<std::string>& headings) {
        headings_.clear();
        for (const std::string& heading : headings) headings_.push_back(to_qstring(heading));
        emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(headings_.size()) - 1);
    }

    void set_lines(std::vector<Line> lines) {
        // A change in the number of lines resets the model; the same count only reports changed
        // data, so the current row and scroll position stay where they are.
        if (lines.size() != lines_.size()) {
            beginResetModel();
            lines_ = std::move(lines);
            endResetModel();
            return;
        }
        lines_ = std::move(lines);
        // With no lines and no change in count there is nothing to report.
        if (!lines_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(headings_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const Line& line = lines_[static_cast<std::size_t>(index.row())];
        const auto column = static_cast<std::size_t>(index.column());
        // A line with fewer cells than there are headings shows the missing columns empty.
        if (column >= line.cells.size()) return {};
        switch (role) {
            case Qt::DisplayRole: return line.cells[column];
            case Qt::ToolTipRole:
                // In the payload column the tooltip is the whole payload; elsewhere it is the
                // cell's text, and an empty cell has no tooltip.
                if (index.column() == payload_column_ && !line.whole_payload.isEmpty())
                    return line.whole_payload;
                return line.cells[column].isEmpty() ? QVariant() : QVariant(line.cells[column]);
            case Qt::BackgroundRole:
                if (column < line.flagged.size() && line.flagged[column]) return QColor(255, 205, 205);
                return {};
            case Qt::ForegroundRole:
                // Flagged text is set to black so it stays readable on the light red ground
                // whatever the palette's text colour.
                if (column < line.flagged.size() && line.flagged[column]) return QColor(Qt::black);
                return {};
            default: return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(headings_.size())) {
            return headings_[static_cast<std::size_t>(section)];
        }
        // Vertical headers and other roles fall back to the base class.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    int payload_column_;
    std::vector<QString> headings_;
    std::vector<Line> lines_;
};

}  // namespace gui

using gui::caption_text;
using gui::to_qstring;
using gui::to_utf8;
namespace wm = broker::watch_msg;

namespace {

constexpr int kCsvFilter = 1184;  // "CSV files (*.csv)"

// The chooser the window starts with; choose_file_ holds it and is what the export calls.
QString default_chooser(QWidget* parent, const QString& caption, const QString& start,
                        const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

QTableView* make_table(QWidget* parent, const char* name, QAbstractItemModel* model) {
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // One height for every line, so thousands of rows draw quickly.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is the font's height plus 6 px.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    return view;
}

// Widens each column to what its lines on screen and its heading need, within a limit (long
// topics and payloads have their tooltips); a column is never made narrower.
void widen_columns(QTableView& view, bool may_narrow) {
    // The widest a column is made: 48 widths of 'x'; with an 8 px 'x' that is 384 px, so content
    // wanting 500 px gets 384.
    const int limit = view.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48;
    QHeaderView& header = *view.horizontalHeader();
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        const int wanted =
            std::min(limit, std::max(static_cast<const QAbstractItemView&>(view).sizeHintForColumn(c),
                                     header.sectionSizeHint(c)));
        // A column only grows unless may_narrow is set; then it takes the wanted width even when
        // that is narrower.
        if (wanted > view.columnWidth(c) || may_narrow) view.setColumnWidth(c, wanted);
    }
}

QPushButton* make_button(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

QLabel* make_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TFWatch::TFWatch(AppState& state, Prompter& prompter, QWidget* parent)
    : QDialog(parent), state_(state), prompter_(prompter), choose_file_(default_chooser) {
    setObjectName(QStringLiteral("TFWatch"));
    setModal(false);
    setSizeGripEnabled(true);

    // The unmatched table's tooltip column is index 2.
    rows_model_ = new gui::WatchTextModel(broker::watch_column::kLastPayload, this);
    unmatched_model_ = new gui::WatchTextModel(2, this);
    asg_watch_ = make_table(this, "ASG_Watch", rows_model_);
    asg_unmatched_ = make_table(this, "ASG_Unmatched", unmatched_model_);
    l_unmatched_ = make_label(this, "L_Unmatched");
    // The label's mnemonic moves focus to the unmatched table.
    l_unmatched_->setBuddy(asg_unmatched_);

    auto* unmatched_panel = new QWidget(this);
    auto* unmatched_layout = new QVBoxLayout(unmatched_panel);
    unmatched_layout->setContentsMargins(0, 0, 0, 0);
    unmatched_layout->addWidget(l_unmatched_);
    unmatched_layout->addWidget(asg_unmatched_, 1);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("SP_Watch"));
    splitter->addWidget(asg_watch_);
    splitter->addWidget(unmatched_panel);
    splitter->setStretchFactor(0, 3);
    // The watch table gets three parts of extra height and the unmatched panel one.
    splitter->setStretchFactor(1, 1);

    l_test_value_ = make_label(this, "L_Test_Value");
    l_test_value_->setWordWrap(false);
    e_test_value_ = new QLineEdit(this);
    e_test_value_->setObjectName(QStringLiteral("E_Test_Value"));
    l_test_value_->setBuddy(e_test_value_);
    l_test_payload_ = make_label(this, "L_Test_Payload");
    l_test_payload_->setWordWrap(false);
    e_test_payload_ = new gui::ExactTextEdit(this);
    e_test_payload_->setObjectName(QStringLiteral("E_Test_Payload"));
    // Room for three lines of the edit's font plus 12 px.
    e_test_payload_->setMaximumHeight(e_test_payload_->fontMetrics().lineSpacing() * 3 + 12);
    l_test_payload_->setBuddy(e_test_payload_);
    btn_send_ = make_button(this, "Btn_Send_Test_Value");
    l_test_value_status_ = make_label(this, "L_Test_Value_Status");

    auto* test_value = new QGridLayout;
    test_value->addWidget(l_test_value_, 0, 0);
    test_value->addWidget(e_test_value_, 0, 1);
    test_value->addWidget(btn_send_, 0, 2);
    test_value->addWidget(l_test_payload_, 1, 0, Qt::AlignTop);
    test_value->addWidget(e_test_payload_, 1, 1, 1, 2);
    test_value->addWidget(l_test_value_status_, 2, 1, 1, 2);
    test_value->setColumnStretch(1, 1);

    l_status_ = make_label(this, "L_Status");
    l_export_ = make_label(this, "L_Export");
    btn_pause_ = make_button(this, "Btn_Pause");
    btn_clear_ = make_button(this, "Btn_Clear");
    btn_export_ = make_button(this, "Btn_Export");
    btn_close_ = make_button(this, "Btn_Close");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(l_status_, 1);
    buttons->addWidget(btn_pause_);
    buttons->addWidget(btn_clear_);
    buttons->addWidget(btn_export_);
    buttons->addWidget(btn_close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(test_value);
    layout->addWidget(l_export_);
    layout->addLayout(buttons);

    // Wraps a member click handler in run_guarded with the prompter and the message table.
    const auto guarded = [this](void (TFWatch::*click)()) {
        return [this, click] { gui::run_guarded(prompter_, state_.messages, [&] { (this->*click)(); }); };
    };
    connect(btn_pause_, &QPushButton::clicked, this, guarded(&TFWatch::Btn_PauseClick));
    connect(btn_clear_, &QPushButton::clicked, this, guarded(&TFWatch::Btn_ClearClick));
    connect(btn_export_, &QPushButton::clicked, this, guarded(&TFWatch::Btn_ExportClick));
    connect(btn_send_, &QPushButton::clicked, this, guarded(&TFWatch::Btn_Send_Test_ValueClick));
    connect(btn_close_, &QPushButton::clicked, this, &TFWatch::reject);
    connect(asg_watch_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFWatch::selection_changed);
    // The payload follows the typed value; the user may still edit it before sending.
    connect(e_test_value_, &QLineEdit::textChanged, this, &TFWatch::selection_changed);
    // Editing the payload by hand only re-evaluates the controls, so an emptied payload disables
    // sending.
    connect(e_test_payload_, &QPlainTextEdit::textChanged, this, &TFWatch::update_controls);

    // A width the user drags stays (the last column also follows the window's width).
    connect(asg_watch_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // fitting_ is set while widen_columns resizes, so only a resize with the left mouse button
        // held counts as the user's; from then on refreshes leave that table's widths alone.
        if (!fitting_ && (QGuiApplication::mouseButtons() & Qt::LeftButton)) auto_fit_rows_ = false;
    });
    connect(asg_unmatched_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!fitting_ && (QGuiApplication::mouseButtons() & Qt::LeftButton)) auto_fit_unmatched_ = false;
    });

    timer_ = new QTimer(this);
    // The timer drives refresh at kRefreshInterval while a watch runs.
    timer_->setInterval(static_cast<int>(kRefreshInterval.count()));
    connect(timer_, &QTimer::timeout, this, &TFWatch::refresh);

    const QFontMetrics metrics(font());
    // 160 widths of 'x' by 36 lines of the window's font.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 160, metrics.lineSpacing() * 36);
    Set_Lang();
    update_controls();
}

TFWatch::~TFWatch() { stop_watch(); }

void TFWatch::set_hint(QWidget* widget, int hint_index, const std::string& accessible_name) {
    // Called at every refresh for the buttons whose hint follows the state: set only on change.
    const QString hint = to_qstring(state_.msg(hint_index));
    // Writing only on change avoids resetting a tooltip that is showing at each refresh.
    if (widget->toolTip() != hint) {
        widget->setToolTip(hint);
        widget->setAccessibleDescription(hint);
    }
    const QString name = to_qstring(accessible_name);
    // An empty accessible name leaves the widget's current name as it is.
    if (!name.isEmpty() && widget->accessibleName() != name) widget->setAccessibleName(name);
}

void TFWatch::Set_Lang() {
    setWindowTitle(to_qstring(state_.msg(wm::kTitle)));
    const auto in_language = [this](const std::vector<MessageText>& texts) {
        std::vector<std::string> shown;
        for (const MessageText& text : texts) shown.push_back(state_.messages.text(text));
        return shown;
    };
    rows_model_->set_headings(in_language(broker::watch_headings()));
    unmatched_model_->set_headings(in_language(broker::unmatched_headings()));
    l_unmatched_->setText(to_qstring(state_.msg(wm::kUnmatchedTitle)));
    set_hint(asg_watch_, wm::kTableHint, state_.msg(wm::kTableName));
    set_hint(asg_unmatched_, wm::kUnmatchedHint, state_.msg(wm::kUnmatchedTitle));
    l_test_value_->setText(to_qstring(state_.msg(wm::kValue)));
    l_test_payload_->setText(to_qstring(state_.msg(wm::kPayload)));
    set_hint(e_test_value_, wm::kValueHint, state_.msg(wm::kValue));
    set_hint(e_test_payload_, wm::kPayloadHint, state_.msg(wm::kPayload));
    btn_send_->setText(caption_text(state_.msg(wm::kSendTestValue)));
    btn_clear_->setText(caption_text(state_.msg(wm::kClear)));
    set_hint(btn_clear_, wm::kClearHint, state_.msg(wm::kClear));
    btn_export_->setText(caption_text(state_.msg(wm::kExport)));
    set_hint(btn_export_, wm::kExportHint, state_.msg(wm::kExport));
    btn_close_->setText(caption_text(state_.msg(broker::msg::kClose)));
    set_hint(btn_close_, wm::kCloseHint, state_.msg(broker::msg::kClose));
    // Texts made of the table's words are made again in the new language.
    redraw_ = true;
    update_controls();
    // With redraw_ set, this refresh rebuilds every line in the new language even if the session
    // has nothing new.
    refresh();
}

void TFWatch::start_watch(const TParGenSettings& settings, const TopicTables& tables,
                          broker::WatchOptions options) {
    // Starting again stops and drops the running session first; a new one takes its place.
    stop_watch();
    rows_ = broker::watch_rows(tables);
    server_ = settings.text(pargen::field("MQTT_Server_URL"));
    port_ = settings.text(pargen::field("MQTT_Server_Port"));
    // A log size of 0 means the default of kLogBytesKept.
    if (options.log_bytes == 0) options.log_bytes = broker::kLogBytesKept;
    session_ = std::make_unique<broker::WatchSession>(settings, rows_, std::move(options));
    l_export_->clear();
    l_test_value_status_->clear();
    e_test_value_->clear();
    redraw_ = true;
    // Emitted before the session starts, once the window's old texts have been cleared.
    emit watch_started();
    session_->start();
    show();
    raise();
    activateWindow();
    refresh();
    // The timer starts after the first refresh, so the window opens already filled.
    timer_->start();
}

void TFWatch::stop_watch() {
    if (timer_ != nullptr) timer_->stop();
    if (session_ == nullptr) return;
    session_->stop();
    // The last state, and what was seen, stay on screen.
    refresh();
    // The session goes only after that last refresh has read from it; the tables keep its lines.
    session_.reset();
    update_controls();
}

void TFWatch::refresh() {
    // Without a session only the controls are updated; the tables keep what they showed last.
    if (session_ == nullptr) {
        update_controls();
        return;
    }
    broker::WatchStatus status;
    status.state = session_->state();
    status.detail = session_->state_detail();
    status.paused = session_->paused();
    status.not_counted = session_->not_counted();
    status.server = server_;
    status.port = port_;
    status.client_id = session_->client_id();
    const std::uint64_t revision = session_->revision();
    // Lines are rebuilt only when the session's revision moved or redraw_ is set: with 41 shown
    // and 41 now, only the message total is read.
    if (redraw_ || revision != shown_revision_) {
        std::vector<gui::WatchTextModel::Line> lines;
        std::vector<gui::WatchTextModel::Line> unmatched;
        // The texts are made under the session's lock; the widgets are filled after it.
        session_->read([&](const broker::WatchTable& table) {
            status.messages = table.total();
            for (broker::WatchLine& line : broker::watch_lines(table)) {
                gui::WatchTextModel::Line shown;
                for (const MessageText& cell : line.cells)
                    shown.cells.push_back(to_qstring(state_.messages.text(cell)));
                shown.flagged.assign(line.flagged.begin(), line.flagged.end());
                shown.whole_payload = to_qstring(line.whole_payload);
                lines.push_back(std::move(shown));
            }
            for (broker::UnmatchedLine& line : broker::unmatched_lines(table)) {
                gui::WatchTextModel::Line shown;
                for (const MessageText& cell : line.cells)
                    shown.cells.push_back(to_qstring(state_.messages.text(cell)));
                shown.whole_payload = to_qstring(line.whole_payload);
                unmatched.push_back(std::move(shown));
            }
        });
        // A change in row count lets the watch columns be narrowed to fit; the unmatched columns
        // may be narrowed only when its first lines arrive.
        const bool new_lines = rows_model_->rowCount() != static_cast<int>(lines.size());
        const bool new_unmatched = unmatched_model_->rowCount() == 0 && !unmatched.empty();
        rows_model_->set_lines(std::move(lines));
        unmatched_model_->set_lines(std::move(unmatched));
        // The columns fit the first lines, then grow with what they show until the user sets a width.
        fitting_ = true;
        if (auto_fit_rows_) widen_columns(*asg_watch_, new_lines);
        if (auto_fit_unmatched_) widen_columns(*asg_unmatched_, new_unmatched);
        fitting_ = false;
        shown_revision_ = revision;
        redraw_ = false;
        ++table_refreshes_;
    } else {
        session_->read([&](const broker::WatchTable& table) { status.messages = table.total(); });
    }
    std::string text = state_.messages.text(broker::watch_status_message(status));
    // With no rows to watch, the status also says so.
    if (rows_.empty()) text += "\n" + state_.msg(wm::kNoRows);
    l_status_->setText(to_qstring(text));
    const MessageRef test_value = broker::test_value_message(session_->test_value_status());
    // An empty test-value message leaves the previous status text in place.
    if (!test_value.empty()) l_test_value_status_->setText(to_qstring(state_.messages.text(test_value)));
    update_controls();
}

const broker::WatchRow* TFWatch::selected_row() const {
    const std::optional<std::size_t> index = selected_index();
    // The current row of the watch table is used as an index into rows_.
    return index ? &rows_[*index] : nullptr;
}

std::optional<std::size_t> TFWatch::selected_index() const {
    const QModelIndex current = asg_watch_->selectionModel()->currentIndex();
    // No current index, or a row beyond rows_, means no selection.
    if (!current.isValid() || current.row() < 0 || static_cast<std::size_t>(current.row()) >= rows_.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(current.row());
}

void TFWatch::selection_changed() {
    // The payload follows the row and the typed value; the user may still edit it before sending.
    const broker::WatchRow* row = selected_row();
    // The payload is filled only for a row that accepts a test value (no refusal message);
    // otherwise it is emptied, which keeps sending off.
    if (row != nullptr && broker::test_value_refusal_message(row) == 0) {
        e_test_payload_->set_exact_text(
            to_qstring(broker::test_value_payload(*row, to_utf8(e_test_value_->text()))));
    } else {
        e_test_payload_->set_exact_text(QString());
    }
    update_controls();
}

void TFWatch::update_controls() {
    broker::WatchControlsInput input;
    input.started = session_ != nullptr;
    if (session_ != nullptr) {
        input.state = session_->state();
        input.paused = session_->paused();
        input.test_value = session_->test_value_status().state;
    }
    input.selected = selected_row();
    // exact_text is tested, so a payload of only spaces or line breaks still counts as not empty.
    input.payload_empty = e_test_payload_->exact_text().isEmpty();
    const broker::WatchControls controls = broker::watch_controls(input);
    btn_pause_->setEnabled(controls.pause);
    btn_pause_->setText(caption_text(state_.msg(controls.pause_caption)));
    // The pause caption and hint are chosen by watch_controls from the session's state.
    set_hint(btn_pause_, controls.pause_hint, state_.msg(controls.pause_caption));
    btn_clear_->setEnabled(controls.clear);
    btn_export_->setEnabled(controls.export_files);
    e_test_value_->setEnabled(controls.test_value_fields);
    e_test_payload_->setEnabled(controls.test_value_fields);
    btn_send_->setEnabled(controls.send);
    set_hint(btn_send_, controls.send_hint, state_.msg(wm::kSendTestValue));
}

void TFWatch::Btn_PauseClick() {
    if (session_ == nullptr) return;
    // Each click flips between paused and running.
    session_->set_paused(!session_->paused());
    refresh();
}

void TFWatch::Btn_ClearClick() {
    if (session_ == nullptr) return;
    session_->clear();
    refresh();
}

void TFWatch::Btn_ExportClick() {
    if (session_ == nullptr) return;
    QString caption = to_qstring(state_.msg(wm::kExportCaption));
    // The suggested file is the folder last exported to, or the project folder, plus the project
    // name and "_watch.csv": project "Pump" in /data gives /data/Pump_watch.csv.
    const QString start =
        (last_folder_.isEmpty() ? to_qstring(path_to_utf8(state_.Project_Folder)) : last_folder_) +
        QLatin1Char('/') + to_qstring(state_.settings.Project_Name) + QStringLiteral("_watch.csv");
    const QString file = choose_file_(this, caption, start, to_qstring(state_.msg(kCsvFilter)));
    if (file.isEmpty()) return;
    // Remembered for the next export from this window.
    last_folder_ = QFileInfo(file).absolutePath();
    const std::filesystem::path table_file = utf8_to_path(to_utf8(file));
    // The log file's path is derived from the table file's path.
    const std::filesystem::path log_file = broker::watch_log_file(table_file);
    // The file dialog asked before replacing the table's file, never about the log beside it: a
    // log that is there while the table's file is not is someone else's file, replaced only on Yes.
    std::error_code ignored;
    // The error_code forms keep a failing check from throwing; a check that fails counts as "not
    // there".
    if (!std::filesystem::exists(table_file, ignored) && std::filesystem::exists(log_file, ignored) &&
        !prompter_.question_default_no(
            state_.messages.text(MessageRef{wm::kReplaceLog, {path_to_utf8(log_file)}}))) {
        return;
    }
    std::string table_csv;
    std::string log_csv;
    std::uint64_t dropped = 0;
    std::size_t kept_bytes = 0;
    // Both CSV texts are made under the session's lock; the files are written after it is
    // released.
    session_->read_log([&](const broker::WatchTable& table, const broker::WatchLog& log) {
        table_csv = broker::watch_table_csv(table, state_.messages.show());
        log_csv = broker::watch_log_csv(table, log, state_.messages.show());
        dropped = log.dropped();
        kept_bytes = log.bytes_kept();
    });
    // The table file is written first, then the log.
    write_file_atomically(table_file, table_csv);
    write_file_atomically(log_file, log_csv);
    l_export_->setText(to_qstring(
        state_.messages.text(MessageRef{wm::kExported, {path_to_utf8(table_file), path_to_utf8(log_file)}})));
    if (dropped > 0) {
        prompter_.warning(state_.messages.text(MessageRef{
            wm::kLogDropped, {std::to_string(dropped), std::to_string(kept_bytes / (1024 * 1024))}}));
    }
}

void TFWatch::Btn_Send_Test_ValueClick() {
    const std::optional<std::size_t> index = selected_index();
    if (session_ == nullptr || !index) return;
    // The controls are worked out again from the current state, and a send they no longer allow is
    // dropped.
    update_controls();
    if (!btn_send_->isEnabled()) return;
    const broker::WatchRow& row = rows_[*index];
    const std::string payload = to_utf8(e_test_payload_->exact_text());
    // Nothing goes to the converter without the user's Yes.
    if (!prompter_.question_default_no(state_.messages.text(broker::test_value_question(row, payload))))
        return;
    // A non-empty return is the session's refusal, shown in the test-value status.
    const std::string refused = session_->send_test_value(*index, payload, true);
    if (!refused.empty()) {
        l_test_value_status_->setText(
            to_qstring(state_.messages.text(MessageRef{wm::kTestValueFailed, {refused}})));
    }
    // Shows the test value's state right away rather than at the next tick.
    refresh();
}

void TFWatch::closeEvent(QCloseEvent* event) {
    // Closing from the title bar stops the watch; its last state stays in the tables.
    stop_watch();
    QDialog::closeEvent(event);
}

void TFWatch::reject() {
    // Close and Escape go through reject, which also stops the watch.
    stop_watch();
    QDialog::reject();
}

}  // namespace tessera
