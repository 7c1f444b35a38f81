/*
 * Builds the topic editor's window around a TopicEditor. Each table gets a GridTableModel over the
 * editor's grid and an EditGridView on its own tab page. The row buttons and their shortcuts are
 * appended to the dialog's button row before TopicEditActions and TopicEditorTools add theirs.
 * FormShow reloads both tables each time the dialog opens. Row buttons, double clicks, OK and
 * Cancel first close any open cell editor, then call the editor, then tell the model what to
 * repaint. Set_Lang rewrites every caption, including row 0 of each grid, which holds the column
 * headers.
 */
#include "mqtt_topics/gui/mqtt_set_topic_dialog.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "app/app_state.h"
#include "common/prompter.h"
#include "messages/message_fill_in.h"
#include "mqtt_topics/gui/edit_grid_view.h"
#include "mqtt_topics/gui/grid_table_model.h"
#include "mqtt_topics/gui/topic_edit_actions.h"
#include "mqtt_topics/gui/topic_editor_tools.h"
#include "mqtt_topics/gui/topic_template_dialog.h"
#include "mqtt_topics/topic_grid.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::caption_text;
using gui::EditGridView;
using gui::GridTableModel;
using gui::to_qstring;

namespace {

constexpr int kShortcutHint = 1204;  // "%1 (%2)": the button's hint and its keys

// Wraps a grid in a margin-free page widget that carries the tab's object name.
QWidget* page(const char* name, QWidget* grid) {
    auto* p = new QWidget;
    p->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(p);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return p;
}

}  // namespace

TFMQTT_Set_Topic::TFMQTT_Set_Topic(AppState& state, Prompter& prompter,
                                   TFTopicTemplate& template_dialog, QWidget* parent)
    : DialogFrame(state.SW_Code, parent),
      state_(state),
      prompter_(prompter),
      asked_(prompter, state.messages),
      template_dialog_(template_dialog) {
    setObjectName(QStringLiteral("TFMQTT_Set_Topic"));

    // The options are lambdas, so each view reads Opt_Jump_Field and Opt_Auto_Size from the
    // settings when it needs them, not once here.
    const EditGridView::Options options{[this] { return state_.settings.Opt_Jump_Field; },
                                        [this] { return state_.settings.Opt_Auto_Size; }};
    pub_model_ = new GridTableModel(editor_.grid(TopicTableKind::Publish), state_.messages, this);
    sub_model_ = new GridTableModel(editor_.grid(TopicTableKind::Subscribe), state_.messages, this);
    acg_pub_ = new EditGridView(*pub_model_, options);
    acg_pub_->setObjectName(QStringLiteral("ACG_Pub"));
    acg_sub_ = new EditGridView(*sub_model_, options);
    acg_sub_->setObjectName(QStringLiteral("ACG_Sub"));
    // The two hooks differ only in the table kind they pass on. The bool they return tells the
    // view whether the double click was handled.
    acg_pub_->on_cell_double_click = [this](GridCell cell) {
        return ACG_DblClickCell(TopicTableKind::Publish, cell);
    };
    acg_sub_->on_cell_double_click = [this](GridCell cell) {
        return ACG_DblClickCell(TopicTableKind::Subscribe, cell);
    };

    pages_ = new QTabWidget(content());
    pages_->setObjectName(QStringLiteral("PageControl1"));
    ts_publish_ = page("TS_MQTT_Publish", acg_pub_);
    ts_subscribe_ = page("TS_MQTT_Subscribe", acg_sub_);
    pages_->addTab(ts_publish_, QString());
    pages_->addTab(ts_subscribe_, QString());
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(pages_);

    // Btn_OK and Btn_Cancel come first; the row buttons follow them, left to right, and any
    // button added later goes to the right end.
    button_row_ = qobject_cast<QHBoxLayout*>(Btn_OK()->parentWidget()->layout());
    // The row buttons' keys act on the current row of the grid in front and leave the focus
    // there. Ctrl+Insert is the clipboard's Copy on most desktops, so Insert Row takes Shift too.
    btn_del_row_ = make_row_button("Btn_DelRow", QKeySequence(Qt::CTRL | Qt::Key_Delete),
                                   &TFMQTT_Set_Topic::Btn_DelRowClick);
    btn_ins_row_ = make_row_button("Btn_InsRow", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert),
                                   &TFMQTT_Set_Topic::Btn_InsRowClick);
    btn_copy_row_ = make_row_button("Btn_CopyRow", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                                    &TFMQTT_Set_Topic::Btn_CopyRowClick);
    btn_paste_row_ = make_row_button("Btn_PasteRow", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
                                     &TFMQTT_Set_Topic::Btn_PasteRowClick);
    // These are created after the row buttons, so any buttons they add through add_panel_button
    // land to the right of Btn_PasteRow.
    edit_actions_ = new gui::TopicEditActions(*this, *pages_, state_, prompter_);
    tools_ = new gui::TopicEditorTools(*this, state_, prompter_);
    // Enter belongs to the grids; OK is a deliberate click (or Alt with its letter).
    Btn_OK()->setDefault(false);
    Btn_OK()->setAutoDefault(false);

    set_client_size(kClientWidth, kClientHeight, false);
    // Set_Lang runs last, once every widget it labels exists.
    Set_Lang();
}

TFMQTT_Set_Topic::~TFMQTT_Set_Topic() = default;

QPushButton* TFMQTT_Set_Topic::make_row_button(const char* name, const QKeySequence& keys,
                                               void (TFMQTT_Set_Topic::*click)()) {
    QPushButton* button = add_panel_button(QString::fromLatin1(name));
    // Button and shortcut share one callable, so a click and a key press run the same handler,
    // both through run_guarded with the prompter and message table.
    const auto run = [this, click] { gui::run_guarded(prompter_, state_.messages, [&] { (this->*click)(); }); };
    connect(button, &QPushButton::clicked, this, run);
    auto* shortcut = new QShortcut(keys, this);
    // The keys fire only while the focus is inside this dialog.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, run);
    // The keys' native text is stored on the button, so Set_Lang can put it into the hint in every
    // language.
    button->setProperty("row_keys", keys.toString(QKeySequence::NativeText));
    return button;
}

QPushButton* TFMQTT_Set_Topic::add_panel_button(const QString& object_name) {
    auto* button = new QPushButton(Btn_OK()->parentWidget());
    button->setObjectName(object_name);
    button->setAutoDefault(false);
    // Each button is appended to the end of OK's button row, so the order of calls gives the
    // left-to-right order.
    button_row_->addWidget(button);
    return button;
}

gui::EditGridView& TFMQTT_Set_Topic::grid_view(TopicTableKind kind) const {
    return kind == TopicTableKind::Publish ? *acg_pub_ : *acg_sub_;
}

void TFMQTT_Set_Topic::show_table(TopicTableKind kind) {
    pages_->setCurrentWidget(kind == TopicTableKind::Publish ? ts_publish_ : ts_subscribe_);
}

TopicTableKind TFMQTT_Set_Topic::active_table() const {
    // Any page other than the subscribe page counts as the publish table.
    return pages_->currentWidget() == ts_subscribe_ ? TopicTableKind::Subscribe
                                                    : TopicTableKind::Publish;
}

void TFMQTT_Set_Topic::Set_Lang() {
    set_frame_texts(state_.msg(700), state_.msg(701), state_.msg(702), state_.msg(708),
                    state_.msg(703), state_.msg(709), state_.msg(1204));
    // A row button's hint message is its caption message plus 6: 704 gives 710. That hint is
    // filled into kShortcutHint together with the key text.
    const std::pair<QPushButton*, int> buttons[] = {
        {btn_del_row_, 704}, {btn_ins_row_, 705}, {btn_copy_row_, 706}, {btn_paste_row_, 707}};
    for (const auto& [button, message] : buttons) {
        button->setText(caption_text(state_.msg(message)));
        const std::string keys = gui::to_utf8(button->property("row_keys").toString());
        button->setToolTip(to_qstring(fill_in_message(state_.msg(kShortcutHint), {state_.msg(message + 6), keys})));
    }
    pages_->setTabText(pages_->indexOf(ts_publish_), caption_text(state_.msg(733)));
    pages_->setTabText(pages_->indexOf(ts_subscribe_), caption_text(state_.msg(734)));
    acg_pub_->setAccessibleName(to_qstring(state_.msg(733)));
    acg_sub_->setAccessibleName(to_qstring(state_.msg(734)));
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        GridModel& grid = editor_.grid(kind);
        // Row 0 of the core grid is the header row. Each column gets its header_message in the
        // current language, or an empty text when that number is negative.
        for (std::size_t c = 0; c < grid.column_count(); ++c) {
            const int message = grid.column(c).header_message;
            grid.set_cell(0, c, message >= 0 ? state_.msg(message) : std::string());
        }
    }
    // The grids were changed directly, so the models must be told to repaint their headers.
    pub_model_->headers_changed();
    sub_model_->headers_changed();
    // A caption longer in this language widens its column.
    acg_pub_->apply_columns();
    acg_sub_->apply_columns();
    if (edit_actions_ != nullptr) edit_actions_->Set_Lang();
    if (tools_ != nullptr) tools_->Set_Lang();
}

void TFMQTT_Set_Topic::FormShow() {
    L_SW_Code()->setText(to_qstring(state_.SW_Code));
    acg_pub_->apply_columns();
    acg_sub_->apply_columns();
    // Both pages are offered; only the one in front is shown (and takes keys).
    pages_->setTabVisible(pages_->indexOf(ts_publish_), true);
    pages_->setTabVisible(pages_->indexOf(ts_subscribe_), true);
    // The publish page is always in front when the dialog opens.
    pages_->setCurrentWidget(ts_publish_);

    // open reloads both tables from the topic file, replacing whatever the last opening left. The
    // problems it reports are kept for after the showing.
    std::vector<MessageText> problems = editor_.open(state_.Topic_File);
    pub_model_->reload();
    sub_model_->reload();
    for (EditGridView* view : {acg_pub_, acg_sub_}) {
        const GridModel& grid = view->grid_model().grid();
        // Each grid starts on data row 1 in its first shown data column; front() requires at least
        // one shown data column.
        view->go_to({1, grid.shown_data_columns().front()});
    }
    acg_pub_->setFocus(Qt::OtherFocusReason);
    if (!problems.empty()) {
        // Shown once the dialog is on the screen, not from inside its showing.
        QTimer::singleShot(0, this, [this, problems = std::move(problems)] {
            // problems was moved into the lambda, since FormShow's local is gone by the time the
            // timer fires. Each problem becomes a warning of its own, in order.
            for (const MessageText& problem : problems) prompter_.warning(state_.messages.text(problem));
        });
    }
}

void TFMQTT_Set_Topic::on_current_row(const std::function<bool(TopicTableKind, std::size_t)>& operation) {
    const TopicTableKind kind = active_table();
    EditGridView& view = grid_view(kind);
    view.finish_editing();  // the row operation sees what the cell editor holds
    const GridCell cell = view.current_cell();
    // With the header row (row 0) current, nothing runs and neither the cell nor the focus is
    // restored.
    if (cell.row < 1) return;
    // The operation returns whether the grid changed. Only then are the rows from the current one
    // down repainted, since an insert or delete shifts every row below it.
    if (operation(kind, cell.row)) view.grid_model().rows_changed(cell.row);
    // The row acted on stays current and keeps the keys, so typing goes on there.
    view.go_to(cell);
    view.setFocus(Qt::OtherFocusReason);
}

void TFMQTT_Set_Topic::Btn_DelRowClick() {
    on_current_row([this](TopicTableKind kind, std::size_t row) {
        return editor_.delete_row(kind, row, asked_);
    });
}

void TFMQTT_Set_Topic::Btn_InsRowClick() {
    on_current_row([this](TopicTableKind kind, std::size_t row) {
        return editor_.insert_row(kind, row, asked_);
    });
}

void TFMQTT_Set_Topic::Btn_CopyRowClick() {
    on_current_row([this](TopicTableKind kind, std::size_t row) {
        editor_.copy_row(kind, row, state_.Row_Clipboard);
        // Copying only fills the row clipboard in AppState; the grid is unchanged, so nothing is
        // repainted.
        return false;
    });
}

void TFMQTT_Set_Topic::Btn_PasteRowClick() {
    on_current_row([this](TopicTableKind kind, std::size_t row) {
        return editor_.paste_row(kind, row, state_.Row_Clipboard, asked_);
    });
}

bool TFMQTT_Set_Topic::ACG_DblClickCell(TopicTableKind kind, GridCell cell) {
    // Only data rows of the table's template column open the template dialog. Any other cell
    // returns false and opens its own editor.
    if (cell.row < 1 || cell.column != template_grid_column(kind)) return false;
    GridTableModel& model = grid_view(kind).grid_model();
    const std::optional<std::string> edited =
        template_dialog_.Edit_Template(model.grid().cell(cell.row, cell.column));
    // Edit_Template gives no value when nothing comes back from the dialog. The row is repainted
    // only when edit_cell reports that the cell changed.
    if (edited && editor_.edit_cell(kind, cell, *edited)) model.rows_changed(cell.row);
    // This returns true even when the template dialog gave nothing back, so the view never opens
    // its own cell editor for this cell as well.
    return true;
}

void TFMQTT_Set_Topic::Btn_OKClick() {
    // A cell still being edited counts with what it holds now.
    acg_pub_->finish_editing();
    acg_sub_->finish_editing();
    // When confirm returns false, the dialog stays open so the tables can be corrected.
    if (!editor_.confirm(asked_)) return;
    bool saved = false;
    const bool done = gui::run_guarded(prompter_, state_.messages,
                                       [&] { saved = editor_.save(state_.Topic_File, asked_); });
    // The dialog is accepted only when run_guarded completed and save reported success; otherwise
    // it stays open with the edits.
    if (done && saved) accept();
}

void TFMQTT_Set_Topic::reject() {
    // Cancel, Escape and the close box: the edits go only when the user says so.
    acg_pub_->finish_editing();
    acg_sub_->finish_editing();
    // When confirm_discard returns false, the dialog stays open and the edits are kept.
    if (!editor_.confirm_discard(asked_)) return;
    DialogFrame::reject();
}

}  // namespace tessera
