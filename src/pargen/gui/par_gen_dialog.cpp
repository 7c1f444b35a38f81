#include "pargen/gui/par_gen_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <exception>

#include "app/app_state.h"
#include "broker/gui/connection_test_button.h"
#include "common/gui/category_panel.h"
#include "common/gui/exact_text_edit.h"
#include "common/gui/qt_text.h"
#include "common/project_error.h"
#include "common/prompter.h"
#include "pargen/controllo_dati.h"
#include "pargen/damaged_copy.h"
#include "pargen/dotted_address.h"
#include "pargen/octet_chains.h"
#include "pargen/pargen_file.h"
#include "pargen/typing_limits.h"

namespace tessera {

using gui::caption_text;
using gui::to_qstring;
using gui::to_utf8;
using pargen::FieldKind;
using pargen::kPanels;
using pargen::kRows;
using pargen::PanelId;
using pargen::RowKind;

namespace {

constexpr int kInputWidth = 238;
constexpr int kOctetWidth = 55;
constexpr int kRowMargin = 8;
constexpr int kMinimumHeight = 320;
// The EtherNet/IP encapsulation port; the device does not let it be changed.
constexpr const char* kTunnelPort = "44818";

// Texts after a ParGen.xml that could not be read, and when it cannot be kept.
constexpr int kMsgDamagedNewValues = 406;
constexpr int kMsgDamagedKeptOnOk = 407;
constexpr int kMsgDamagedNotKept = 408;

// Limits a line edit while the user types: an edit may not take the text further beyond its
// limit. Texts set by the program (a loaded file) are not cut.
class TypingLimitValidator final : public QValidator {
public:
    TypingLimitValidator(const pargen::TypingLimit& limit, QLineEdit* edit) : QValidator(edit), limit_(limit) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { accepted_ = text; });
    }
    State validate(QString& input, int&) const override {
        return pargen::typing_edit_allowed(limit_, to_utf8(accepted_), to_utf8(input)) ? Acceptable : Invalid;
    }

private:
    const pargen::TypingLimit& limit_;
    QString accepted_;
};

QString control_name(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<int>(name.size())); }

QLineEdit* make_edit(std::string_view name, int width, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(control_name(name));
    edit->setFixedWidth(width);
    if (const pargen::TypingLimit* limit = pargen::typing_limit(name)) {
        edit->setValidator(new TypingLimitValidator(*limit, edit));
    }
    return edit;
}

QString trimmed_hint(const std::string& text) {
    const QString hint = to_qstring(text);
    return hint.trimmed().isEmpty() ? QString() : hint;
}

}  // namespace

template <class T>
T* TFParGen::control(std::string_view name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : qobject_cast<T*>(it->second);
}

TFParGen::TFParGen(AppState& state, Prompter& prompter, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state), prompter_(prompter) {
    setObjectName(QStringLiteral("TFParGen"));
    build_panels();
    set_client_size(kClientWidth, kClientHeight, false);
    // The width is fixed; the height follows the user.
    setMinimumSize(kClientWidth, kMinimumHeight);
    setMaximumWidth(kClientWidth);
    Move_GroupBoxs();
    Set_Lang();
    // "Test Connection", left of OK: tests the values on screen against the MQTT broker.
    new ConnectionTestButton(*this, state_, prompter_, [this] { return values(); });
}

TFParGen::~TFParGen() = default;

void TFParGen::build_panels() {
    cpg_ = new gui::CategoryPanelGroup(content());
    cpg_->setObjectName(QStringLiteral("CPG"));
    cpg_->verticalScrollBar()->setSingleStep(28);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cpg_);

    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        auto* panel = new gui::CategoryPanel;
        panel->setObjectName(control_name(kPanels[p].name));
        panels_[p] = panel;
        cpg_->add_panel(panel);
        panel->content()->installEventFilter(this);  // rows follow the panel's width
    }
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        rows_[i].spec = &kRows[i];
        build_row(rows_[i], panels_[static_cast<std::size_t>(kRows[i].panel)]->content());
    }

    // The lists whose items are fixed.
    for (const pargen::FieldSpec& f : pargen::kFields) {
        if (f.kind != FieldKind::Choice && f.kind != FieldKind::TextChoice) continue;
        auto* list = control<QComboBox>(f.control);
        if (list == nullptr || (!f.items.empty() && f.items[0].message >= 0)) continue;
        for (const pargen::ChoiceItem& item : f.items) list->addItem(to_qstring(item.text));
    }
    if (auto* port = control<QLineEdit>("E_EtherNetIP_TunnelPort")) port->setText(QString::fromLatin1(kTunnelPort));

    // A layout pass runs after exactly these changes.
    for (const char* name : {"CB_Select_Device_Device", "CB_WiFi2_Type", "CB_WiFi2_Secure_Type"}) {
        connect(control<QComboBox>(name), &QComboBox::currentIndexChanged, this, [this] {
            if (!applying_) Move_GroupBoxs();
        });
    }
    for (const char* name : {"CB_MQTT_WillFlag", "CB_MQTT_PublishTopicConnection", "CB_TLS_Enable",
                             "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth", "CB_EthConn_En_DHCP_Cable",
                             "CB_EthConn_En_DHCP_WiFi", "CB_WiFi2_En_DHCP"}) {
        connect(control<QCheckBox>(name), &QCheckBox::clicked, this, [this] { Move_GroupBoxs(); });
    }
    connect(panels_[static_cast<std::size_t>(PanelId::MQTT)], &gui::CategoryPanel::toggled_by_user, this,
            [this](bool expanded) {
                if (expanded) Move_GroupBoxs();
            });

    // A whole dotted address typed or pasted into the first field of four fills all four.
    for (const Row& row : rows_) {
        if (row.spec->kind != RowKind::Octets && row.spec->kind != RowKind::GatewayOctets) continue;
        std::array<QLineEdit*, 4> group{};
        const std::size_t first = row.inputs.size() - 4;
        for (std::size_t i = 0; i < 4; ++i) group[i] = static_cast<QLineEdit*>(row.inputs[first + i]);
        connect(group[0], &QLineEdit::textEdited, this, [this, group] { octet_group_edited(group); });
    }

    cpg_->capture_wheel();
    // Tab runs through the panels top to bottom, then to the buttons.
    QWidget* last = nullptr;
    for (const Row& row : rows_) {
        if (!row.inputs.empty()) last = row.inputs.back();
    }
    setTabOrder(last, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
}

void TFParGen::build_row(Row& row, QWidget* parent) {
    const pargen::RowSpec& spec = *row.spec;
    row.box = new QWidget(parent);
    row.box->setObjectName(QStringLiteral("P_Row_") + control_name(spec.name));
    auto* layout = new QHBoxLayout(row.box);
    layout->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
    layout->setSpacing(4);

    const auto add_caption = [&](std::string_view name) {
        row.caption = new QLabel(row.box);
        row.caption->setObjectName(control_name(name));
        row.caption->setTextFormat(Qt::PlainText);
        // A longer translation is cut at the right; the whole text is in its hint.
        row.caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(row.caption, 1, spec.kind == RowKind::Memo ? Qt::AlignTop : Qt::Alignment());
    };
    const auto add_input = [&](QWidget* input) {
        row.inputs.push_back(input);
        controls_.emplace(to_utf8(input->objectName()), input);
    };
    // The caption label of an input: "L_" and the input's name without its kind prefix.
    const std::string_view bare = spec.name.substr(spec.name.find('_') + 1);
    const std::string label_name = "L_" + std::string(bare);

    switch (spec.kind) {
        case RowKind::Edit:
        case RowKind::FixedEdit: {
            add_caption(label_name);
            QLineEdit* edit = make_edit(spec.name, kInputWidth, row.box);
            layout->addWidget(edit);
            add_input(edit);
            break;
        }
        case RowKind::Memo: {
            add_caption(label_name);
            auto* memo = new gui::ExactTextEdit(row.box);
            memo->setObjectName(control_name(spec.name));
            memo->setFixedWidth(kInputWidth);
            memo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            layout->addWidget(memo);
            add_input(memo);
            break;
        }
        case RowKind::Combo: {
            add_caption(label_name);
            auto* list = new QComboBox(row.box);
            list->setObjectName(control_name(spec.name));
            list->setFixedWidth(kInputWidth);
            list->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(list);
            add_input(list);
            break;
        }
        case RowKind::CheckBox: {
            row.check = new QCheckBox(row.box);
            row.check->setObjectName(control_name(spec.name));
            layout->addWidget(row.check, 1);
            add_input(row.check);
            break;
        }
        case RowKind::Heading: {
            add_caption(spec.name);
            QFont bold = row.caption->font();
            bold.setBold(true);
            row.caption->setFont(bold);
            break;
        }
        case RowKind::Octets:
        case RowKind::GatewayOctets: {
            if (spec.kind == RowKind::GatewayOctets) {
                row.check = new QCheckBox(row.box);
                row.check->setObjectName(control_name(spec.check_box));
                layout->addWidget(row.check, 1);
                add_input(row.check);
            } else {
                add_caption(label_name);
            }
            auto* octets = new QWidget(row.box);
            octets->setFixedWidth(kInputWidth);
            auto* octet_layout = new QHBoxLayout(octets);
            octet_layout->setContentsMargins(0, 0, 0, 0);
            octet_layout->setSpacing(0);
            const auto names = pargen::octet_controls(spec);
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i > 0) {
                    auto* dot = new QLabel(QStringLiteral("."), octets);
                    dot->setAlignment(Qt::AlignCenter);
                    octet_layout->addWidget(dot, 1);
                }
                QLineEdit* edit = make_edit(names[i], kOctetWidth, octets);
                edit->installEventFilter(this);  // the "." key
                octet_layout->addWidget(edit);
                add_input(edit);
            }
            layout->addWidget(octets);
            break;
        }
    }
}

void TFParGen::Set_Lang() {
    set_frame_texts(state_.msg(400), state_.msg(401), state_.msg(402), state_.msg(404), state_.msg(403),
                    state_.msg(405));
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        panels_[p]->set_caption(to_qstring(pargen::panel_caption(kPanels[p].id, state_.msg(kPanels[p].caption))));
    }
    for (const Row& row : rows_) apply_texts_of_row(row);

    // The lists whose items come from the message table, each on its first item.
    const bool was_applying = applying_;
    applying_ = true;
    for (const pargen::FieldSpec& f : pargen::kFields) {
        if (f.items.empty() || f.items[0].message < 0) continue;
        auto* list = control<QComboBox>(f.control);
        if (list == nullptr) continue;
        list->clear();
        for (const pargen::ChoiceItem& item : f.items) list->addItem(to_qstring(state_.msg(item.message)));
        list->setCurrentIndex(0);
    }
    applying_ = was_applying;
}

void TFParGen::apply_texts_of_row(const Row& row) {
    const pargen::RowSpec& spec = *row.spec;
    const QString caption = to_qstring(state_.msg(spec.caption));
    if (spec.kind == RowKind::Heading) {
        const std::string& suffix =
            spec.name == "L_WiFi2_IP1" ? layout_.wifi_ip1_suffix : layout_.wifi_ip2_suffix;
        row.caption->setText(caption + to_qstring(suffix));
        return;
    }
    if (row.caption != nullptr) {
        row.caption->setText(caption);
        row.caption->setToolTip(caption);
    }
    if (row.check != nullptr) {
        row.check->setText(caption_text(state_.msg(spec.caption)));
        row.check->setAccessibleName(caption);
        const int hint = spec.kind == RowKind::GatewayOctets ? spec.check_hint : spec.hint;
        row.check->setToolTip(trimmed_hint(state_.msg(hint)));
    }
    const bool octets = spec.kind == RowKind::Octets || spec.kind == RowKind::GatewayOctets;
    int n = 0;
    for (QWidget* input : row.inputs) {
        if (input == row.check) continue;
        input->setAccessibleName(caption);
        const QString hint = trimmed_hint(state_.msg(octets ? spec.hint + n : spec.hint));
        input->setToolTip(hint);
        input->setAccessibleDescription(hint);
        ++n;
    }
}

pargen::LayoutInputs TFParGen::layout_inputs() const {
    pargen::LayoutInputs in;
    const auto ticked = [this](const char* name) { return control<QCheckBox>(name)->isChecked(); };
    const auto index = [this](const char* name) { return control<QComboBox>(name)->currentIndex(); };
    in.device_type = index("CB_Select_Device_Device");
    in.dhcp_cable = ticked("CB_EthConn_En_DHCP_Cable");
    in.dhcp_wifi = ticked("CB_EthConn_En_DHCP_WiFi");
    in.will_flag = ticked("CB_MQTT_WillFlag");
    in.publish_connection = ticked("CB_MQTT_PublishTopicConnection");
    in.tls_enable = ticked("CB_TLS_Enable");
    in.tls_server_auth = ticked("CB_TLS_En_Server_Auth");
    in.tls_client_auth = ticked("CB_TLS_En_Client_Auth");
    in.wifi_type = index("CB_WiFi2_Type");
    in.wifi_secure_type = index("CB_WiFi2_Secure_Type");
    in.wifi_dhcp = ticked("CB_WiFi2_En_DHCP");
    return in;
}

void TFParGen::Move_GroupBoxs() {
    pargen::LayoutMetrics metrics;
    metrics.header_height = panels_[0]->header_height();
    layout_ = pargen::par_gen_layout(layout_inputs(), metrics);
    ++layout_passes_;

    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const pargen::RowState& state = layout_.rows[i];
        rows_[i].box->setVisible(state.visible);
        rows_[i].box->setEnabled(state.enabled);
    }
    for (std::size_t p = 0; p < panels_.size(); ++p) {
        const pargen::PanelState& state = layout_.panels[p];
        panels_[p]->set_content_height(state.content_height);
        if (state.expanded) panels_[p]->set_expanded(*state.expanded);
        panels_[p]->setEnabled(state.enabled);
        apply_row_geometry(kPanels[p].id);
    }
    // The address headings name the services in station mode.
    apply_texts_of_row(rows_[pargen::row("L_WiFi2_IP1").index]);
    apply_texts_of_row(rows_[pargen::row("L_WiFi2_IP2").index]);
}

void TFParGen::apply_row_geometry(PanelId panel) {
    const int width = panels_[static_cast<std::size_t>(panel)]->content()->width();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (kRows[i].panel != panel) continue;
        const pargen::RowState& state = layout_.rows[i];
        rows_[i].box->setGeometry(0, state.top, width, state.height);
    }
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (std::size_t p = 0; p < panels_.size(); ++p) {
            if (watched == panels_[p]->content()) apply_row_geometry(kPanels[p].id);
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text() == QStringLiteral(".")) {
            const std::string name = to_utf8(watched->objectName());
            const auto outcome = pargen::octet_key_press(
                name, U'.', [this](std::string_view control) { return can_take_focus(control); });
            if (outcome.focus) {
                auto* next = control<QLineEdit>(*outcome.focus);
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
            if (outcome.consume) return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void TFParGen::resizeEvent(QResizeEvent* event) {
    DialogFrame::resizeEvent(event);
    if (width() != kClientWidth) resize(kClientWidth, height());
}

bool TFParGen::can_take_focus(std::string_view name) const {
    const QWidget* w = control<QWidget>(name);
    // isVisible and isEnabled take in every panel that holds the control.
    return w != nullptr && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void TFParGen::octet_group_edited(const std::array<QLineEdit*, 4>& group) {
    const auto octets = pargen::split_dotted_quad(to_utf8(group[0]->text()));
    if (!octets) return;
    for (std::size_t i = 0; i < 4; ++i) group[i]->setText(to_qstring((*octets)[i]));
    if (can_take_focus(to_utf8(group[3]->objectName()))) group[3]->setFocus(Qt::OtherFocusReason);
}

TParGenSettings TFParGen::values() const {
    TParGenSettings settings = loaded_;
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        const pargen::FieldSpec& f = id.spec();
        const auto it = controls_.find(f.control);
        if (it == controls_.end()) continue;  // not shown in this build: kept as loaded
        QWidget* w = it->second;
        switch (f.kind) {
            case FieldKind::Text:
            case FieldKind::Octet:
                if (auto* memo = qobject_cast<gui::ExactTextEdit*>(w)) {
                    settings.set_text(id, to_utf8(memo->exact_text()));
                } else {
                    settings.set_text(id, to_utf8(static_cast<QLineEdit*>(w)->text()));
                }
                break;
            case FieldKind::Flag:
            case FieldKind::NumberFlag:
                settings.set_flag(id, static_cast<QCheckBox*>(w)->isChecked());
                break;
            case FieldKind::Choice:
            case FieldKind::TextChoice:
                settings.set_choice(id, static_cast<QComboBox*>(w)->currentIndex());
                break;
        }
    }
    return settings;
}

void TFParGen::set_values(const TParGenSettings& settings) {
    loaded_ = settings;
    applying_ = true;
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        const pargen::FieldSpec& f = id.spec();
        const auto it = controls_.find(f.control);
        if (it == controls_.end()) continue;
        QWidget* w = it->second;
        switch (f.kind) {
            case FieldKind::Text:
            case FieldKind::Octet:
                if (auto* memo = qobject_cast<gui::ExactTextEdit*>(w)) {
                    memo->set_exact_text(to_qstring(settings.text(id)));
                } else {
                    static_cast<QLineEdit*>(w)->setText(to_qstring(settings.text(id)));
                }
                break;
            case FieldKind::Flag:
            case FieldKind::NumberFlag:
                static_cast<QCheckBox*>(w)->setChecked(settings.flag(id));
                break;
            case FieldKind::Choice:
            case FieldKind::TextChoice:
                static_cast<QComboBox*>(w)->setCurrentIndex(settings.choice(id));
                break;
        }
    }
    applying_ = false;
}

void TFParGen::FormShow() {
    L_SW_Code()->setText(to_qstring(state_.SW_Code));
    file_damaged_ = false;
    TParGenSettings settings;
    std::string error;
    try {
        settings = load_pargen_file(state_.ParGen_File);
    } catch (const std::exception& e) {
        // Nothing of a file that cannot be read is shown, and nothing of an earlier opening
        // (another project's values): the dialog starts from the new-project values.
        settings = TParGenSettings::new_project();
        file_damaged_ = true;
        error = state_.messages.text(message_of(e));
    }
    set_values(settings);
    Move_GroupBoxs();
    cpg_->verticalScrollBar()->setValue(0);
    if (QWidget* first = control<QWidget>("CB_Select_Device_Device")) first->setFocus(Qt::OtherFocusReason);
    if (file_damaged_) show_damaged_file(error);
}

void TFParGen::show_damaged_file(const std::string& error) {
    const std::string text = error + "\n\n" + state_.msg(kMsgDamagedNewValues) + "\n" + state_.msg(kMsgDamagedKeptOnOk);
    // The box comes up over the dialog once it is on screen.
    QTimer::singleShot(0, this, [this, text] { prompter_.error(text); });
}

void TFParGen::Btn_OKClick() {
    const TParGenSettings settings = values();
    const CheckResult check = Controllo_Dati(settings);
    if (!check.ok()) {
        // Everything stays as the user left it: no focus moves, no panel changes.
        prompter_.error(check.text(state_.messages));
        return;
    }
    if (file_damaged_) {
        try {
            keep_damaged_copy(state_.ParGen_File);
        } catch (const std::exception& e) {
            prompter_.error(state_.msg(kMsgDamagedNotKept) + "\n" + state_.messages.text(message_of(e)));
            return;
        }
    }
    try {
        save_pargen_file(state_.ParGen_File, settings);
    } catch (const std::exception& e) {
        prompter_.error(state_.messages.text(message_of(e)));  // the dialog stays open: retry or cancel
        return;
    }
    file_damaged_ = false;
    loaded_ = settings;
    accept();
}

}  // namespace tessera
