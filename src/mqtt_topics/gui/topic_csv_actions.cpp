/*
 * Adds CSV export and import of the front table to the topic editor. Export converts the grid to a
 * table, writes it atomically to the chosen file, then warns about rows left out. Import reads and
 * checks the chosen file on a QThread while the editor is disabled, and a busy progress window
 * appears after kProgressDelayMs. finish_import, queued back to this object's thread, clears both
 * and then reports a read failure, opens the errors window, or replaces the table after asking.
 * The file chooser and the reader are called through the members choose_file_ and read_csv_.
 */
#include "mqtt_topics/gui/topic_csv_actions.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <utility>

#include "app/app_state.h"
#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/paths.h"
#include "common/project_error.h"
#include "common/prompter.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/grid_rows.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/import_errors_window.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/topic_csv.h"
#include "mqtt_topics/topic_csv_import.h"
#include "mqtt_topics/topic_grid.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kExportCaption = 1170;
constexpr int kExportHint = 1171;
constexpr int kImportCaption = 1172;
constexpr int kImportHint = 1173;
constexpr int kCsvFilter = 1184;
constexpr int kAllFilter = 1185;
constexpr int kReplaceQuestion = 1186;
constexpr int kSafeCaption = 1353;
constexpr int kSafeHint = 1354;
constexpr int kReadingFile = 1355;

// An import that takes longer than this shows its progress window.
constexpr int kProgressDelayMs = 200;

// Saving and opening share one signature, so choose_file_ can stand for either dialog.
QString default_chooser(QWidget* parent, bool save, const QString& caption, const QString& start,
                        const QString& filter) {
    return save ? QFileDialog::getSaveFileName(parent, caption, start, filter)
                : QFileDialog::getOpenFileName(parent, caption, start, filter);
}

// "Export CSV..." as a window caption: without the dots.
QString dialog_caption(const std::string& button_caption) {
    QString text = to_qstring(button_caption);
    while (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text.trimmed();
}

// Row 0 is the header row, so the scan starts at 1; a grid whose last_row is 0 holds no data.
bool grid_holds_data(const GridModel& grid) {
    for (std::size_t r = 1; r <= grid.last_row(); ++r) {
        if (row_holds_data(grid, r)) return true;
    }
    return false;
}

}  // namespace

TopicCsvActions::TopicCsvActions(TFMQTT_Set_Topic& editor, AppState& state, Prompter& prompter)
    : QObject(&editor), editor_(editor), state_(state), prompter_(prompter), choose_file_(default_chooser) {
    export_ = editor_.add_panel_button(QStringLiteral("Btn_ExportCSV"));
    import_ = editor_.add_panel_button(QStringLiteral("Btn_ImportCSV"));
    // The export's option stands beside the export button.
    safe_for_spreadsheets_ = new QCheckBox(export_->parentWidget());
    safe_for_spreadsheets_->setObjectName(QStringLiteral("CB_SafeForSpreadsheets"));
    // The check box is inserted right after the export button, between it and the import button
    // added just before it.
    if (auto* row = qobject_cast<QBoxLayout*>(export_->parentWidget()->layout())) {
        row->insertWidget(row->indexOf(export_) + 1, safe_for_spreadsheets_);
    }
    read_csv_ = [](std::string_view bytes, TopicTableKind kind) { return import_topic_csv(bytes, kind); };
    progress_delay_ = new QTimer(this);
    progress_delay_->setSingleShot(true);
    progress_delay_->setInterval(kProgressDelayMs);
    // The importing() check skips the window for an import that is no longer running.
    connect(progress_delay_, &QTimer::timeout, this, [this] {
        if (!importing()) return;
        // The progress window is made on first use and then kept. Its title and label are set at
        // every showing so they follow the current language.
        if (progress_ == nullptr) {
            progress_ = new QProgressDialog(&editor_);
            progress_->setObjectName(QStringLiteral("ImportProgress"));
            progress_->setCancelButton(nullptr);
            progress_->setRange(0, 0);  // busy: the reader cannot tell how far it is
            progress_->setWindowModality(Qt::WindowModal);
            // With auto close and auto reset off, the window stays up until finish_import hides
            // it.
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
        }
        progress_->setWindowTitle(dialog_caption(state_.msg(kImportCaption)));
        progress_->setLabelText(to_qstring(state_.msg(kReadingFile)));
        progress_->show();
    });
    connect(export_, &QPushButton::clicked, this, [this] { run_guarded(prompter_, state_.messages, [this] { Btn_ExportCSVClick(); }); });
    connect(import_, &QPushButton::clicked, this, [this] { run_guarded(prompter_, state_.messages, [this] { Btn_ImportCSVClick(); }); });
    Set_Lang();
}

void TopicCsvActions::Set_Lang() {
    export_->setText(caption_text(state_.msg(kExportCaption)));
    export_->setToolTip(to_qstring(state_.msg(kExportHint)));
    import_->setText(caption_text(state_.msg(kImportCaption)));
    import_->setToolTip(to_qstring(state_.msg(kImportHint)));
    safe_for_spreadsheets_->setText(caption_text(state_.msg(kSafeCaption)));
    safe_for_spreadsheets_->setToolTip(to_qstring(state_.msg(kSafeHint)));
    if (errors_window_ != nullptr) errors_window_->Set_Lang();
}

TopicCsvActions::~TopicCsvActions() {
    // The worker uses the message table and this object's reader: it ends first.
    if (worker_ != nullptr) worker_->wait();
}

ImportErrorsWindow& TopicCsvActions::import_errors() {
    if (errors_window_ == nullptr) {
        errors_window_ = new ImportErrorsWindow(state_.messages, &editor_);
        // Choosing a line brings that table's page to the front and makes the cell current.
        connect(errors_window_, &ImportErrorsWindow::cell_chosen, this,
                [this](TopicTableKind kind, std::size_t row, std::size_t column) {
                    editor_.show_table(kind);
                    EditGridView& view = editor_.grid_view(kind);
                    view.go_to({row, column});
                });
        // The list belongs to this opening of the editor.
        connect(&editor_, &QDialog::finished, errors_window_, &QWidget::close);
    }
    return *errors_window_;
}

QString TopicCsvActions::start_folder() const {
    // The folder of the last chosen file comes first; otherwise the project folder is used.
    if (!last_folder_.isEmpty()) return last_folder_;
    return to_qstring(path_to_utf8(state_.Project_Folder));
}

QString TopicCsvActions::file_filter() const {
    // Qt separates filter entries with ";;": the CSV filter comes first, the all-files filter
    // second.
    return to_qstring(state_.msg(kCsvFilter)) + QStringLiteral(";;") + to_qstring(state_.msg(kAllFilter));
}

void TopicCsvActions::Btn_ExportCSVClick() {
    const TopicTableKind kind = editor_.active_table();
    EditGridView& view = editor_.grid_view(kind);
    // Any open cell editor is closed first, so its text is in the grid being exported.
    view.finish_editing();
    // For example, project name Plant and the publish table suggest Plant_publish.csv in the start
    // folder.
    const QString name = to_qstring(state_.settings.Project_Name) +
                         (kind == TopicTableKind::Publish ? QStringLiteral("_publish.csv") : QStringLiteral("_subscribe.csv"));
    const QString file = choose_file_(&editor_, true, dialog_caption(state_.msg(kExportCaption)),
                                      start_folder() + QLatin1Char('/') + name, file_filter());
    // An empty name means the chooser was cancelled, and nothing is written.
    if (file.isEmpty()) return;
    last_folder_ = QFileInfo(file).absolutePath();
    const TopicTable table = topic_table_of_grid(view.grid_model().grid(), kind);
    // The safe-for-spreadsheets check box is passed as the writer's one option.
    write_file_atomically(utf8_to_path(to_utf8(file)),
                          topic_csv_text(table, {safe_for_spreadsheets_->isChecked()}));
    // The rows after the first blank topic are not in the file: say so, without holding anything up.
    const TopicCsvLeftOut left_out = topic_csv_left_out(table);
    if (left_out.rows > 0) prompter_.warning(state_.messages.text(topic_csv_left_out_text(kind, left_out)));
}

void TopicCsvActions::Btn_ImportCSVClick() {
    // A second click while the worker runs is ignored.
    if (importing()) return;
    // The list of an earlier import's errors is about a file read before.
    if (errors_window_ != nullptr) errors_window_->close();
    const TopicTableKind kind = editor_.active_table();
    EditGridView& view = editor_.grid_view(kind);
    view.finish_editing();
    const QString file = choose_file_(&editor_, false, dialog_caption(state_.msg(kImportCaption)), start_folder(),
                                      file_filter());
    if (file.isEmpty()) return;
    last_folder_ = QFileInfo(file).absolutePath();

    // Read and checked off the user-interface thread; the editor is locked until it is done.
    const std::filesystem::path path = utf8_to_path(to_utf8(file));
    // The thread gets its own copy of the reader as it stands at this click.
    const CsvReader reader = read_csv_;
    worker_ = QThread::create([this, path, reader, kind, file] {
        TopicCsvRead imported{TopicTable(kind), {}, {}};
        std::string failure;
        // Any std::exception from reading or parsing becomes the failure text, and imported keeps
        // its initial TopicTable(kind).
        try {
            imported = reader(read_file_bytes(path), kind);
        } catch (const std::exception& e) {
            failure = state_.messages.text(message_of(e));
        }
        // The result goes back by a queued call, so finish_import runs in this object's thread,
        // not the worker's.
        QMetaObject::invokeMethod(
            this,
            [this, kind, file, imported = std::move(imported), failure = std::move(failure)]() mutable {
                finish_import(kind, file, std::move(imported), std::move(failure));
            },
            Qt::QueuedConnection);
    });
    // The editor is disabled before the thread starts and enabled again only in finish_import.
    editor_.setEnabled(false);
    worker_->start();
    progress_delay_->start();
}

void TopicCsvActions::finish_import(TopicTableKind kind, const QString& file, TopicCsvRead imported,
                                    std::string failure) {
    // Posting this call was the worker's last statement, so the wait is short, and the thread
    // object is deleted only after the thread has ended.
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    // Stopping the timer keeps an import that finishes quickly from ever showing the progress
    // window.
    progress_delay_->stop();
    if (progress_ != nullptr) progress_->hide();
    editor_.setEnabled(true);
    // The editor was closed meanwhile: nothing to fill.
    if (!editor_.isVisible()) return;
    if (!failure.empty()) {
        prompter_.error(failure);
        return;
    }
    if (!imported.ok()) {
        // One line per problem in a window of its own that scrolls, beside the editor.
        import_errors().show_errors(kind, QFileInfo(file).fileName(), imported);
        return;
    }
    EditGridView& view = editor_.grid_view(kind);
    GridTableModel& model = view.grid_model();
    // Replacing a grid that holds data needs a yes to a question whose default is no, which states
    // the imported row count.
    if (grid_holds_data(model.grid()) &&
        !prompter_.question_default_no(fill_in_message(state_.msg(kReplaceQuestion), {std::to_string(imported.table.row_count())}))) {
        return;
    }
    editor_.editor().import_table(kind, imported.table);  // one step of undo
    // The grid changed behind the model, so every cell is reloaded; then the first shown data
    // column of row 1 becomes current.
    model.reload();
    view.go_to({1, model.grid().shown_data_columns().front()});
}

}  // namespace tessera::gui
