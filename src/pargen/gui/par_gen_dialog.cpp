/*
 * Builds and runs the ParGen settings dialog. build_panels makes one collapsible panel per panel
 * spec and one row widget per row spec, registers every input by object name in controls_, and
 * binds each field to its control so values can move in and out. FormShow opens the file through
 * editor_, shows the values and runs a layout pass. It then records what the controls show, which
 * Cancel later compares against. Move_GroupBoxs recomputes row visibility, panel heights and tab
 * order from the controls that steer the layout. While applying_ is set, changes count as the
 * program's, so list signals and validators can tell them from the user's.
 */
#include "pargen/gui/par_gen_dialog.h"
#include "pargen/gui/single_line_validator.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>

#include "app/app_state.h"
#include "common/project_error.h"
#include "common/prompter.h"
#include "pargen/dotted_address.h"
#include "pargen/octet_chains.h"
#include "pargen/single_line_edit.h"
#include "pargen/typing_limits.h"
#include "widgets/category_panel.h"
#include "widgets/exact_text_edit.h"
#include "widgets/qt_text.h"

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
// Four octet fields take 220 of the group's 238 pixels, leaving the rest to the three dot labels
// between them.
constexpr int kOctetWidth = 55;
constexpr int kRowMargin = 8;
// Rows sit 28 pixels apart, 4 below the panel's header; an input is 24 high, a row of several
// units (a multi-line field) units * 28 less the gap; 12 pixels close a panel's last row.
constexpr int kRowPitch = 28;
// With a 28-pixel pitch, this height leaves a 4-pixel gap between rows.
constexpr int kControlHeight = 24;
constexpr int kFirstRowTop = 4;
constexpr int kBottomMargin = 12;
// The smallest height the user can shrink the dialog to; only the height is free.
constexpr int kMinimumHeight = 320;

// "Load from File..." beside the certificate and key fields.
constexpr int kMsgLoadFromFile = 1407;
constexpr int kMsgLoadFromFileHint = 1408;
constexpr int kMsgPemFileFilter = 1416;
constexpr int kMsgPartOf = 1418;

// The one local file a drag brings, or "".
QString dropped_file(const QMimeData* data) {
    // Only a drag carrying exactly one URL counts, so dragging two files gives "".
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().front();
    // A URL that is not a local file also gives "".
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Control names are turned into Qt strings byte for byte as Latin-1.
QString control_name(std::string_view name) { return QString::fromLatin1(name.data(), static_cast<int>(name.size())); }

QLineEdit* make_edit(std::string_view name, int width, QWidget* parent, const bool& program_sets,
                     gui::SingleLineValidator::Noted noted) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(control_name(name));
    edit->setFixedWidth(width);
    // No cut at the control's default 32767 characters: a field without a limit of its own
    // takes any length the file can hold.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // The validator gets the field's typing limit by control name and holds program_sets by
    // reference, so it reads applying_ as it is at each edit, not as it was when the control was
    // built.
    edit->setValidator(new gui::SingleLineValidator(pargen::typing_limit(name), edit, program_sets, std::move(noted)));
    return edit;
}

QString trimmed_hint(const std::string& text) {
    const QString hint = to_qstring(text);
    // A hint of blanks only becomes empty, so no blank tooltip appears.
    return hint.trimmed().isEmpty() ? QString() : hint;
}

}  // namespace

template <class T>
T* TFParGen::control(std::string_view name) const {
    const auto it = controls_.find(name);
    // An unknown name, or a control that is not of the asked type, gives nullptr.
    return it == controls_.end() ? nullptr : qobject_cast<T*>(it->second);
}

TFParGen::TFParGen(AppState& state, Prompter& prompter, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state), prompter_(prompter) {
    setObjectName(QStringLiteral("TFParGen"));
    // The file chooser is kept in a member, and every Load button calls it through that member.
    choose_file_ = [](QWidget* owner, const QString& caption, const QString& filter) {
        return QFileDialog::getOpenFileName(owner, caption, QString(), filter);
    };
    // The order matters: the controls must exist before the layout pass and Set_Lang look them up,
    // and Set_Lang runs after Move_GroupBoxs because the heading captions use suffixes from the
    // layout that pass computes.
    build_panels();
    set_client_size(kClientWidth, kClientHeight, false);
    // The width is fixed; the height follows the user.
    setMinimumSize(kClientWidth, kMinimumHeight);
    setMaximumWidth(kClientWidth);
    Move_GroupBoxs();
    Set_Lang();
    apply_tab_order();
}

TFParGen::~TFParGen() = default;

void TFParGen::build_panels() {
    cpg_ = new gui::CategoryPanelGroup(content());
    cpg_->setObjectName(QStringLiteral("CPG"));
    // One wheel or arrow step scrolls exactly one row pitch.
    cpg_->verticalScrollBar()->setSingleStep(28);
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cpg_);

    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        auto* panel = new gui::CategoryPanel;
        panel->setObjectName(control_name(kPanels[p].name));
        panels_[p] = panel;
        cpg_->add_panel(panel);
        auto* rows = new QVBoxLayout(panel->content());
        rows->setContentsMargins(0, kFirstRowTop, 0, kBottomMargin);
        // The spacing is the row gap: 28 - 24 = 4 pixels.
        rows->setSpacing(kRowPitch - kControlHeight);
    }
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // rows_ is indexed like kRows, and Move_GroupBoxs relies on layout_.rows[i] describing
        // rows_[i].
        rows_[i].spec = &kRows[i];
        build_row(rows_[i], panels_[static_cast<std::size_t>(kRows[i].panel)]->content());
    }

    // Each field's control, and how its value goes in and out of it.
    for (std::size_t i = 0; i < pargen::kFields.size(); ++i) {
        const pargen::FieldId id{i};
        const auto it = controls_.find(id.spec().control);
        if (it == controls_.end()) continue;  // not shown in this build
        bindings_.push_back(bind(id, it->second));
        const auto& steering = pargen::kLayoutControls;
        // Only controls listed in kLayoutControls also go into layout_bindings_, so a layout pass
        // reads just those.
        if (std::find(steering.begin(), steering.end(), id.spec().control) != steering.end()) {
            layout_bindings_.push_back(bindings_.back());
        }
    }

    // The lists whose items are fixed.
    for (const pargen::FieldSpec& f : pargen::kFields) {
        if (f.kind != FieldKind::Choice && f.kind != FieldKind::TextChoice) continue;
        auto* list = control<QComboBox>(f.control);
        // Lists whose first item has a message index are filled from the message table by
        // Set_Lang; only lists with literal item texts are filled here.
        if (list == nullptr || (!f.items.empty() && f.items[0].message >= 0)) continue;
        for (const pargen::ChoiceItem& item : f.items) list->addItem(to_qstring(item.text));
    }
    if (auto* port = control<QLineEdit>("E_EtherNetIP_TunnelPort")) {
        // The tunnel port field always shows the fixed port constant.
        port->setText(to_qstring(std::string(pargen::kEtherNetIpTunnelPort)));
    }

    // A layout pass runs after exactly these changes.
    for (const std::string_view name : pargen::kLayoutControls) {
        if (auto* list = control<QComboBox>(name)) {
            connect(list, &QComboBox::currentIndexChanged, this, [this] {
                // Skipped while applying_ is set, so set_values and Set_Lang do not start one pass
                // per list; FormShow runs a single pass afterwards.
                if (!applying_) Move_GroupBoxs();
            });
        } else {
            // clicked fires only on the user's click, not on setChecked, so loading values does
            // not start a layout pass here.
            connect(control<QCheckBox>(name), &QCheckBox::clicked, this, [this] { Move_GroupBoxs(); });
        }
    }
    connect(panels_[static_cast<std::size_t>(PanelId::MQTT)], &gui::CategoryPanel::toggled_by_user, this,
            [this](bool expanded) {
                // Expanding the MQTT panel by hand reruns the layout; collapsing it does not.
                if (expanded) Move_GroupBoxs();
            });

    // A whole dotted address typed or pasted into the first field of four fills all four.
    for (const Row& row : rows_) {
        if (row.spec->kind != RowKind::Octets && row.spec->kind != RowKind::GatewayOctets) continue;
        std::array<QLineEdit*, 4> group{};
        // The octets are the last four inputs because a gateway row's check box comes first in
        // row.inputs.
        const std::size_t first = row.inputs.size() - 4;
        for (std::size_t i = 0; i < 4; ++i) group[i] = static_cast<QLineEdit*>(row.inputs[first + i]);
        // textEdited fires only for the user's edits, so the setText calls in octet_group_edited
        // do not start it again.
        connect(group[0], &QLineEdit::textEdited, this, [this, group] { octet_group_edited(group); });
    }

    cpg_->capture_wheel();
    // A list shows its whole choice as its hint; a single-line field its note with its hint.
    for (const auto& [name, input] : controls_) {
        if (auto* list = qobject_cast<QComboBox*>(input)) {
            // Each list's tooltip follows its current choice.
            connect(list, &QComboBox::currentIndexChanged, this, [this, list] { refresh_hint(list); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { refresh_hint(edit); });
        }
    }
    // Popup widths are set only after the fixed lists have their items.
    fit_list_popups();
}

void TFParGen::build_row(Row& row, QWidget* parent) {
    const pargen::RowSpec& spec = *row.spec;
    row.box = new QWidget(parent);
    row.box->setObjectName(QStringLiteral("P_Row_") + control_name(spec.name));
    // A row of n units is n * 28 - 4 high: one unit gives 24, a three-unit memo gives 80.
    row.box->setFixedHeight(spec.units * kRowPitch - (kRowPitch - kControlHeight));
    parent->layout()->addWidget(row.box);
    auto* layout = new QHBoxLayout(row.box);
    layout->setContentsMargins(kRowMargin, 0, kRowMargin, 0);
    layout->setSpacing(4);

    const auto add_caption = [&](std::string_view name) {
        row.caption = new QLabel(row.box);
        row.caption->setObjectName(control_name(name));
        row.caption->setTextFormat(Qt::PlainText);
        // A longer translation is cut at the right; the whole text is in its hint.
        row.caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // A memo's caption is top-aligned so it stays beside the first line of the tall field, and
        // stretch 1 gives the caption all the width the input leaves.
        layout->addWidget(row.caption, 1, spec.kind == RowKind::Memo ? Qt::AlignTop : Qt::Alignment());
    };
    const auto add_input = [&](QWidget* input) {
        row.inputs.push_back(input);
        controls_.emplace(to_utf8(input->objectName()), input);
    };
    // The caption label of an input: "L_" and the input's name without its kind prefix.
    const std::string_view bare = spec.name.substr(spec.name.find('_') + 1);
    const std::string label_name = "L_" + std::string(bare);
    // Notes the validators raise (from pasted text, for instance) go to field_noted, which shows
    // them and keeps them in the field's hint.
    const auto noted = [this](QLineEdit* edit, const MessageRef& note) { field_noted(edit, note); };

    switch (spec.kind) {
        case RowKind::Edit:
        case RowKind::FixedEdit: {
            add_caption(label_name);
            QLineEdit* edit = make_edit(spec.name, kInputWidth, row.box, applying_, noted);
            layout->addWidget(edit);
            add_input(edit);
            break;
        }
        case RowKind::Memo: {
            // A null result means an ordinary multi-line field, which gets only a plain caption.
            const pargen::PemField* pem = pargen::pem_field(spec.name);
            if (pem == nullptr) {
                add_caption(label_name);
            } else {
                // The caption, "Load from File..." under it and, for a certificate, what it holds.
                auto* column = new QWidget(row.box);
                column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                auto* column_layout = new QVBoxLayout(column);
                column_layout->setContentsMargins(0, 0, 0, 0);
                column_layout->setSpacing(2);
                row.caption = new QLabel(column);
                row.caption->setObjectName(control_name(label_name));
                row.caption->setTextFormat(Qt::PlainText);
                row.caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                column_layout->addWidget(row.caption);
                auto* load = new QPushButton(column);
                load->setObjectName(QStringLiteral("Btn_") + control_name(bare) + QStringLiteral("_Load"));
                load->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                column_layout->addWidget(load);
                // Keyed by field name, so Set_Lang can set the button's texts and apply_tab_order
                // can place the button right after its memo.
                load_buttons_.emplace(std::string(spec.name), load);
                const std::string name(spec.name);
                connect(load, &QPushButton::clicked, this, [this, name, load] {
                    // The chooser's title is the button text without "..." and without "&"
                    // mnemonic markers; a cancelled chooser returns "" and nothing is loaded.
                    const QString file =
                        choose_file_(this, load->text().remove(QStringLiteral("...")).remove(QChar(u'&')),
                                     to_qstring(state_.msg(kMsgPemFileFilter)));
                    if (!file.isEmpty()) load_pem_file(name, file);
                });
                if (pem->certificate) {
                    auto* info = new QLabel(column);
                    info->setObjectName(QStringLiteral("L_") + control_name(bare) + QStringLiteral("_Info"));
                    info->setTextFormat(Qt::PlainText);
                    info->setWordWrap(true);
                    info->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                    column_layout->addWidget(info);
                    // Only certificate fields get an info label, keyed by the same field name as
                    // their memo.
                    certificate_info_.emplace(name, info);
                }
                column_layout->addStretch(1);
                layout->addWidget(column, 1);
            }
            auto* memo = new gui::ExactTextEdit(row.box);
            memo->setObjectName(control_name(spec.name));
            memo->setFixedWidth(kInputWidth);
            memo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            layout->addWidget(memo);
            add_input(memo);
            if (pem != nullptr) {
                // The filter goes on the viewport because a scroll area's drag and drop events
                // arrive there.
                memo->viewport()->installEventFilter(this);  // a dropped PEM file
                memo->setAcceptDrops(true);
                if (pem->certificate) {
                    const std::string name(spec.name);
                    // The certificate description is redone on every change to the memo's text,
                    // whether typed, loaded or set.
                    connect(memo, &QPlainTextEdit::textChanged, this, [this, name] { show_certificate_info(name); });
                }
            }
            break;
        }
        case RowKind::Combo: {
            add_caption(label_name);
            auto* list = new QComboBox(row.box);
            list->setObjectName(control_name(spec.name));
            list->setFixedWidth(kInputWidth);
            // The list takes focus by Tab and click.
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
            // A heading's label is named by the row name itself, not by "L_" and the bare name.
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
                // The gateway check box takes its own name from spec.check_box.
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
                    // Each dot gets stretch 1, so the spare width is shared among the three dots.
                    octet_layout->addWidget(dot, 1);
                }
                QLineEdit* edit = make_edit(names[i], kOctetWidth, octets, applying_, noted);
                // The filter lets a "." key press jump to the next octet field.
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
                    state_.msg(405), state_.msg(1204));
    for (std::size_t p = 0; p < kPanels.size(); ++p) {
        panels_[p]->set_caption(to_qstring(state_.messages.text(pargen::panel_caption(kPanels[p].id))));
    }
    for (const Row& row : rows_) apply_texts_of_row(row);

    // The lists whose items come from the message table, each on its first item.
    const bool was_applying = applying_;
    // applying_ is set so clearing and refilling a list that steers the layout does not start a
    // pass, and its earlier value is restored so a call made during set_values leaves it set.
    applying_ = true;
    for (const pargen::FieldSpec& f : pargen::kFields) {
        if (f.items.empty() || f.items[0].message < 0) continue;
        auto* list = control<QComboBox>(f.control);
        if (list == nullptr) continue;
        list->clear();
        for (const pargen::ChoiceItem& item : f.items) list->addItem(to_qstring(state_.msg(item.message)));
        // Refilling a list returns its choice to the first item, whatever was chosen before.
        list->setCurrentIndex(0);
    }
    applying_ = was_applying;
    for (const auto& [name, button] : load_buttons_) {
        button->setText(to_qstring(state_.msg(kMsgLoadFromFile)));
        button->setToolTip(trimmed_hint(state_.msg(kMsgLoadFromFileHint)));
        for (const Row& row : rows_) {
            if (row.spec->name != name) continue;
            // The accessible name joins the row's caption and the button's text with ": ".
            button->setAccessibleName(to_qstring(state_.msg(row.spec->caption)) + QStringLiteral(": ") +
                                      caption_text(state_.msg(kMsgLoadFromFile)));
        }
    }
    // The certificate descriptions and popup widths are redone because the texts they rely on may
    // have changed.
    for (const auto& [name, info] : certificate_info_) show_certificate_info(name);
    fit_list_popups();
}

void TFParGen::apply_texts_of_row(const Row& row) {
    const pargen::RowSpec& spec = *row.spec;
    const QString caption = to_qstring(state_.msg(spec.caption));
    if (spec.kind == RowKind::Heading) {
        // The heading's suffix comes from the last layout pass, which is why Move_GroupBoxs
        // applies these rows again after every pass.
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
        // The visible text goes through caption_text, while the accessible name keeps the caption
        // as the message gives it.
        row.check->setText(caption_text(state_.msg(spec.caption)));
        row.check->setAccessibleName(caption);
        // A gateway row's check box has its own hint; the row's hint belongs to its octets.
        const int hint = spec.kind == RowKind::GatewayOctets ? spec.check_hint : spec.hint;
        row.check->setToolTip(trimmed_hint(state_.msg(hint)));
    }
    const bool octets = spec.kind == RowKind::Octets || spec.kind == RowKind::GatewayOctets;
    int n = 0;
    for (QWidget* input : row.inputs) {
        if (input == row.check) continue;
        // The four fields of an address are told apart: "IP Address, part 1 of 4".
        input->setAccessibleName(
            octets ? to_qstring(state_.messages.text(MessageRef{
                         kMsgPartOf, {state_.msg(spec.caption), std::to_string(n + 1), "4"}}))
                   : caption);
        // The octets of a row take consecutive hints: the third octet takes spec.hint + 2.
        const QString hint = trimmed_hint(state_.msg(octets ? spec.hint + n : spec.hint));
        // hints_ keeps the hint from the message table so refresh_hint can add a list's choice or
        // a field's note to it.
        hints_[input] = hint;
        refresh_hint(input);
        input->setAccessibleDescription(hint);
        ++n;
    }
}

void TFParGen::Move_GroupBoxs() {
    // Only the controls that steer the layout are read: a pass never copies the long texts.
    TParGenSettings steering;
    // Fields outside layout_bindings_ keep their defaults in this settings object, which is used
    // only to compute the layout.
    for (const Binding& binding : layout_bindings_) steering.set_control_value(binding.field, binding.read());
    layout_ = pargen::par_gen_layout(pargen::layout_inputs(steering));
    // Each pass bumps the counter.
    ++layout_passes_;

    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const pargen::RowState& state = layout_.rows[i];
        rows_[i].box->setVisible(state.visible);
        rows_[i].box->setEnabled(state.enabled);
    }
    for (std::size_t p = 0; p < panels_.size(); ++p) {
        const pargen::PanelState& state = layout_.panels[p];
        // A panel is as high as its shown rows: a hidden row takes no place in the layout.
        QLayout* rows = panels_[p]->content()->layout();
        // The layout is invalidated first so its size hint leaves out the rows just hidden.
        rows->invalidate();
        panels_[p]->set_content_height(rows->sizeHint().height());
        // A panel's expansion changes only when the layout gives one; otherwise the user's open or
        // closed state stays.
        if (state.expanded) panels_[p]->set_expanded(*state.expanded);
        panels_[p]->setEnabled(state.enabled);
    }
    // The address headings name the services in station mode.
    apply_texts_of_row(rows_[pargen::row("L_WiFi2_IP1").index]);
    apply_texts_of_row(rows_[pargen::row("L_WiFi2_IP2").index]);
    // The tab order is rebuilt because rows may have been shown, hidden, enabled or disabled.
    apply_tab_order();
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // A drag is accepted only when it brings one local file; any other drag goes on to the
        // base filter.
        if (!dropped_file(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
    } else if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = dropped_file(drop->mimeData());
        if (!file.isEmpty()) {
            // The viewport that got the drop tells which PEM memo it is; a drop anywhere else is
            // left to the base filter.
            for (const pargen::PemField& f : pargen::kPemFields) {
                auto* memo = control<gui::ExactTextEdit>(f.control);
                if (memo != nullptr && watched == memo->viewport()) {
                    drop->acceptProposedAction();
                    load_pem_file(f.control, file);
                    return true;
                }
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a "." key press is handled; octet_key_press decides whether focus moves and whether
        // the key is consumed.
        if (key->text() == QStringLiteral(".")) {
            const std::string name = to_utf8(watched->objectName());
            const auto outcome = pargen::octet_key_press(
                name, U'.', [this](std::string_view control) { return can_take_focus(control); });
            if (outcome.focus) {
                auto* next = control<QLineEdit>(*outcome.focus);
                // The next octet gets focus as if by Tab and is selected whole, so typing replaces
                // it.
                next->setFocus(Qt::TabFocusReason);
                next->selectAll();
            }
            // A consumed "." never reaches the field.
            if (outcome.consume) return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

void TFParGen::resizeEvent(QResizeEvent* event) {
    DialogFrame::resizeEvent(event);
    // The width is held at kClientWidth after every resize; only the height follows the user.
    if (width() != kClientWidth) resize(kClientWidth, height());
}

bool TFParGen::can_take_focus(std::string_view name) const {
    const QWidget* w = control<QWidget>(name);
    // isVisible and isEnabled take in every panel that holds the control.
    return w != nullptr && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

void TFParGen::octet_group_edited(const std::array<QLineEdit*, 4>& group) {
    // Only the first field's text is split; anything not shaped like a whole address leaves all
    // four fields as they are.
    const auto octets = pargen::split_dotted_quad(to_utf8(group[0]->text()));
    if (!octets) return;
    for (std::size_t i = 0; i < 4; ++i) group[i]->setText(to_qstring((*octets)[i]));
    // Focus moves to the last octet only when that field can take it.
    if (can_take_focus(to_utf8(group[3]->objectName()))) group[3]->setFocus(Qt::OtherFocusReason);
}

// A field's value in its control and back: the text of an edit or multi-line field, the tick
// of a check box, the item index of a list.
TFParGen::Binding TFParGen::bind(pargen::FieldId field, QWidget* input) {
    if (auto* memo = qobject_cast<gui::ExactTextEdit*>(input)) {
        return {
            field, [memo] { return ControlValue(to_utf8(memo->exact_text())); },
            [memo](const ControlValue& v) { memo->set_exact_text(to_qstring(std::get<std::string>(v))); }};
    }
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        return {field, [edit] { return ControlValue(to_utf8(edit->text())); },
                [edit](const ControlValue& v) { edit->setText(to_qstring(std::get<std::string>(v))); }};
    }
    if (auto* box = qobject_cast<QCheckBox*>(input)) {
        return {field, [box] { return ControlValue(box->isChecked()); },
                [box](const ControlValue& v) { box->setChecked(std::get<bool>(v)); }};
    }
    // Any control that is not a multi-line field, a line edit or a check box is bound as a list.
    auto* list = qobject_cast<QComboBox*>(input);
    // A list's value is its item index, which Qt reports as -1 while the list is empty.
    return {field, [list] { return ControlValue(list->currentIndex()); },
            [list](const ControlValue& v) { list->setCurrentIndex(std::get<int>(v)); }};
}

TParGenSettings TFParGen::values() const {
    TParGenSettings settings = editor_.loaded();  // a field without a control keeps its value
    // Every bound field is overwritten with what its control shows.
    for (const Binding& binding : bindings_) settings.set_control_value(binding.field, binding.read());
    return settings;
}

void TFParGen::set_values(const TParGenSettings& settings) {
    // While the values are shown, validators and list signals take the changes as the program's,
    // not as edits.
    applying_ = true;
    for (const Binding& binding : bindings_) binding.show(settings.control_value(binding.field));
    applying_ = false;
}

void TFParGen::FormShow() {
    L_SW_Code()->setText(to_qstring(state_.SW_Code));
    // Notes from pasting into the last opening are dropped.
    paste_notes_.clear();
    set_values(editor_.open(state_.ParGen_File));
    // One layout pass after all values are shown, since list changes did not start passes during
    // set_values.
    Move_GroupBoxs();
    // What Cancel compares with: the values as the controls show them, so a value a control
    // cannot show as stored does not count as an edit.
    editor_.on_screen_after_opening(values());
    cpg_->verticalScrollBar()->setValue(0);
    if (QWidget* first = control<QWidget>("CB_Select_Device_Device")) first->setFocus(Qt::OtherFocusReason);
    if (editor_.file_damaged()) {
        // The box comes up over the dialog once it is on screen.
        const std::string text = state_.messages.text(editor_.damaged_notice());
        // The damaged-file error takes the place of the loaded-value warning: the warning is shown
        // only for a file that read without damage.
        QTimer::singleShot(0, this, [this, text] { prompter_.error(text); });
    } else {
        if (const auto notes = pargen::loaded_value_notes(editor_.loaded())) {
            const std::string text = state_.messages.text(*notes);
            QTimer::singleShot(0, this, [this, text] { prompter_.warning(text); });
        }
    }
}

void TFParGen::field_noted(QLineEdit* edit, const MessageRef& note) {
    if (note.empty()) {
        // An empty note clears only a note stored from pasting; the tooltip is refreshed only when
        // one was removed.
        if (paste_notes_.erase(edit) > 0) refresh_hint(edit);
        return;
    }
    const QString text = to_qstring(state_.messages.text(note));
    paste_notes_[edit] = text;
    refresh_hint(edit);
    // The note beside the field at once; it stays in the field's hint.
    QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
}

void TFParGen::refresh_hint(QWidget* input) {
    QStringList parts;
    // A list's choice can be wider than the list: the whole text comes first.
    if (auto* list = qobject_cast<QComboBox*>(input); list != nullptr && !list->currentText().isEmpty()) {
        parts << list->currentText();
    }
    if (const auto it = hints_.find(input); it != hints_.end() && !it->second.isEmpty()) parts << it->second;
    // A stored paste note takes the place of the loaded-text note. Without one, a line edit gets a
    // note derived from its current text and typing limit.
    if (const auto it = paste_notes_.find(input); it != paste_notes_.end()) {
        parts << it->second;
    } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        const MessageRef note =
            pargen::loaded_text_note(pargen::typing_limit(to_utf8(edit->objectName())), edit->text().toStdU16String());
        if (!note.empty()) parts << to_qstring(state_.messages.text(note));
    }
    // The parts are joined one per line; with no parts the tooltip is cleared.
    input->setToolTip(parts.join(QChar(u'\n')));
}

void TFParGen::fit_list_popups() {
    // The open list is as wide as its longest item, whatever the field's own width.
    for (const auto& [name, input] : controls_) {
        auto* list = qobject_cast<QComboBox*>(input);
        if (list == nullptr) continue;
        const QFontMetrics metrics(list->view()->font());
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i)));
        // The extra width is both frame edges, one scroll bar width and two average characters.
        const int chrome = 2 * list->view()->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * metrics.averageCharWidth();
        // The popup is never narrower than the list itself.
        list->view()->setMinimumWidth(std::max(list->width(), widest + chrome));
        refresh_hint(list);
    }
}

void TFParGen::apply_tab_order() {
    QWidget* previous = nullptr;
    // Null controls are skipped, so an absent control does not break the chain.
    const auto chain = [&previous](QWidget* next) {
        if (next == nullptr) return;
        if (previous != nullptr) setTabOrder(previous, next);
        previous = next;
    };
    for (const std::string& name : pargen::par_gen_tab_order(layout_)) {
        bool header = false;
        for (std::size_t p = 0; p < kPanels.size(); ++p) {
            // A name in the tab order that matches a panel stands for that panel's header.
            if (kPanels[p].name == name) {
                chain(panels_[p]->header());
                header = true;
            }
        }
        if (header) continue;
        chain(control<QWidget>(name));
        // A Load button follows its memo in the tab order.
        if (const auto it = load_buttons_.find(name); it != load_buttons_.end()) chain(it->second);
    }
    // findChild gives null when no test button exists, and chain then skips it.
    chain(findChild<QPushButton*>(QStringLiteral("Btn_Test_Connection")));
    chain(Btn_OK());
    chain(Btn_Cancel());
}

void TFParGen::load_pem_file(std::string_view name, const QString& file) {
    auto* memo = control<gui::ExactTextEdit>(name);
    // Nothing happens when the memo is not found or no file reader has been set.
    if (memo == nullptr || !pem_reading_.read_file) return;
    try {
        // The file's text replaces the memo's; for a certificate, the textChanged handler then
        // redescribes it.
        memo->set_exact_text(to_qstring(pem_reading_.read_file(to_utf8(file))));
    } catch (const std::exception& e) {
        // A failed read is reported and the memo keeps its text.
        prompter_.error(state_.messages.text(message_of(e)));
    }
}

void TFParGen::set_pem_reading(PemReading reading) {
    pem_reading_ = std::move(reading);
    // The certificate labels are redone because the describer may have been set just now.
    for (const auto& [name, info] : certificate_info_) show_certificate_info(name);
}

void TFParGen::show_certificate_info(std::string_view name) {
    const auto it = certificate_info_.find(name);
    auto* memo = control<gui::ExactTextEdit>(name);
    if (it == certificate_info_.end() || memo == nullptr) return;
    QLabel* info = it->second;
    const std::string pem = to_utf8(memo->exact_text());
    QString text;
    // An empty memo, or no describer, gives an empty text, and the label is then hidden.
    if (!pem.empty() && pem_reading_.describe_certificate) text = to_qstring(pem_reading_.describe_certificate(pem));
    info->setText(text);
    info->setToolTip(text);
    info->setVisible(!text.isEmpty());
}

void TFParGen::Btn_OKClick() {
    // A refusal leaves everything as the user left it: no focus moves, no panel changes, and
    // the dialog stays open to retry or cancel.
    if (const auto refused = editor_.save(values())) {
        prompter_.error(state_.messages.text(*refused));
        return;
    }
    accept();
}

void TFParGen::reject() {
    // Cancel, Escape and the close box: the edits go only when the user says so.
    const auto question = editor_.discard_question(values());
    // With no question (nothing changed), the dialog closes at once; otherwise it stays open
    // unless the user answers yes.
    if (question && !prompter_.question_default_no(state_.messages.text(*question))) return;
    DialogFrame::reject();
}

}  // namespace tessera
