#include "mqtt_topics/gui/topic_editor_tools.h"

#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "app/app_state.h"
#include "common/project_error.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/gui/data_map_window.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"
#include "mqtt_topics/gui/topic_csv_actions.h"
#include "mqtt_topics/data_map_view.h"
#include "mqtt_topics/project_data_map.h"
#include "pargen/pargen_file.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

namespace {

constexpr int kWarningsLine = 1205;     // "%1 warnings — Data Map"
constexpr int kOneWarningLine = 1206;   // "1 warning — Data Map"
constexpr int kWarningsLineHint = 1207;

// The EtherNet/IP sizes of the project, as the settings dialog reads them; a settings file
// that cannot be read gives the sizes of a new project (the map is a view, not a check).
ExchangedBytes project_exchanged_bytes(const AppState& state) {
    try {
        const TParGenSettings settings = load_pargen_file(state.ParGen_File);
        return exchanged_bytes(settings.text("EtherNetIP_NB_Input"), settings.text("EtherNetIP_NB_Output"));
    } catch (const ProjectError&) {
        const TParGenSettings settings = TParGenSettings::new_project();
        return exchanged_bytes(settings.text("EtherNetIP_NB_Input"), settings.text("EtherNetIP_NB_Output"));
    }
}

}  // namespace

TopicEditorTools::TopicEditorTools(TFMQTT_Set_Topic& editor, AppState& state, Prompter& prompter)
    : QObject(&editor), editor_(editor), state_(state), prompter_(prompter) {
    csv_ = new TopicCsvActions(editor_, state_, prompter_);
    map_button_ = editor_.add_panel_button(QStringLiteral("Btn_DataMap"));
    warnings_button_ = editor_.add_panel_button(QStringLiteral("Btn_MapWarnings"));
    warnings_button_->setFlat(true);
    warnings_button_->hide();
    connect(warnings_button_, &QPushButton::clicked, this,
            [this] { run_guarded(prompter_, state_.messages, [this] { Btn_DataMapClick(); }); });
    map_window_ = new DataMapWindow(state_.messages, &editor_);
    map_window_->setWindowFlag(Qt::Window);
    connect(map_button_, &QPushButton::clicked, this, [this] { run_guarded(prompter_, state_.messages, [this] { Btn_DataMapClick(); }); });
    connect(map_window_, &DataMapWindow::row_clicked, this, &TopicEditorTools::select_row);
    // The map belongs to this opening of the editor.
    connect(&editor_, &QDialog::finished, map_window_, &QWidget::close);
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        EditGridView& view = editor_.grid_view(kind);
        GridTableModel& model = view.grid_model();
        connect(&model, &QAbstractItemModel::dataChanged, this, &TopicEditorTools::schedule_map_update);
        connect(&model, &QAbstractItemModel::modelReset, this, [this] {
            // The editor reopened (or a table was replaced): the project's sizes may have changed.
            exchanged_ = project_exchanged_bytes(state_);
            schedule_map_update();
        });
    }
    Set_Lang();
}

void TopicEditorTools::Set_Lang() {
    map_button_->setText(caption_text(state_.msg(data_map_message::kTitle)));
    map_button_->setToolTip(to_qstring(state_.msg(data_map_message::kButtonHint)));
    warnings_button_->setToolTip(to_qstring(state_.msg(kWarningsLineHint)));
    show_warning_count();
    csv_->Set_Lang();
    map_window_->Set_Lang();
}

void TopicEditorTools::Btn_DataMapClick() {
    exchanged_ = project_exchanged_bytes(state_);
    update_map();
    if (!map_window_->isVisible()) place_map_window();
    map_window_->show();
    map_window_->raise();
    map_window_->activateWindow();
}

// Beside the editor rather than over its grid: on the side with the most room (below first),
// shrunk to the room there is.
void TopicEditorTools::place_map_window() {
    const QScreen* screen = editor_.screen();
    if (screen == nullptr) return;
    const QRect free = screen->availableGeometry();
    const QRect editor = editor_.frameGeometry();
    // The map's frame is taken to be as thick as the editor's (it is not known before it shows).
    const QSize frame = editor.size() - editor_.geometry().size();
    const QSize wanted = map_window_->size() + frame;
    const QSize least = map_window_->minimumSizeHint().expandedTo(QSize(400, 0)) + frame;
    const std::optional<ScreenRect> placed =
        place_beside({free.x(), free.y(), free.width(), free.height()},
                     {editor.x(), editor.y(), editor.width(), editor.height()}, wanted.width(), wanted.height(),
                     least.width(), least.height());
    if (!placed) return;  // no room beside the editor: where the window system puts it
    map_window_->resize(placed->width - frame.width(), placed->height - frame.height());
    map_window_->move(placed->x, placed->y);
}

// Edits come cell by cell; the map and the count are made again once the burst is over.
void TopicEditorTools::schedule_map_update() {
    if (!count_pending_) {
        count_pending_ = true;
        QTimer::singleShot(0, this, [this] {
            count_pending_ = false;
            update_warning_count();
        });
    }
    if (update_pending_ || !map_window_->isVisible()) return;
    update_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        update_pending_ = false;
        update_map();
    });
}

void TopicEditorTools::update_map() {
    map_window_->show_map(build_data_map(editor_.editor().tables(), exchanged_));
}

void TopicEditorTools::update_warning_count() {
    warning_count_ = data_map_warning_count(build_data_map(editor_.editor().tables(), exchanged_));
    show_warning_count();
}

void TopicEditorTools::show_warning_count() {
    const std::string line = warning_count_ == 1 ? state_.msg(kOneWarningLine)
                                                 : fill_in_message(state_.msg(kWarningsLine), {std::to_string(warning_count_)});
    warnings_button_->setText(caption_text(line));
    warnings_button_->setVisible(warning_count_ > 0);
}

void TopicEditorTools::select_row(TopicTableKind kind, std::size_t row) {
    editor_.show_table(kind);
    EditGridView& view = editor_.grid_view(kind);
    const GridModel& grid = view.grid_model().grid();
    if (row < 1 || row > grid.last_row()) return;
    view.go_to({row, grid.shown_data_columns().front()});
    view.selectRow(static_cast<int>(row - 1));
    view.setFocus(Qt::OtherFocusReason);
}

}  // namespace tessera::gui
