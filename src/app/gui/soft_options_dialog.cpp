/*
 * Builds a three-page options dialog and keeps its language paging, language switch and version
 * check in step with AppState. FormShow reloads the language file list, shows page 1 and copies
 * the stored options into the checkboxes. Paging and slot clicks rely on the tessera free
 * functions of the same names, which compute page labels, visible slots and the file behind each
 * slot. A chosen language replaces state_.messages at once and calls change_language_, while the
 * settings are written only in Btn_OKClick. The shared VersionChecker runs the update check, and
 * its signals and the showing_ counter tie the button and result label to the current showing.
 */
#include "app/gui/soft_options_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/gui/version_checker.h"
#include "app/language_list.h"
#include "app/maker_site.h"
#include "common/paths.h"
#include "common/prompter.h"
#include "lang/message_table.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::caption_text;
using gui::to_qstring;

namespace {

// Plain text keeps language names and messages from being read as rich text.
QLabel* plain_label(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Each page is added with an empty tab title. Set_Lang fills the titles by index 0, 1 and 2, so
// the order of the three page calls below must match them.
QWidget* page(QTabWidget* tabs, const char* name) {
    auto* w = new QWidget(tabs);
    w->setObjectName(QString::fromLatin1(name));
    tabs->addTab(w, QString());
    return w;
}

}  // namespace

TFSoftOptions::TFSoftOptions(AppState& state, Prompter& prompter, VersionChecker& checker,
                             std::function<void()> change_language, QWidget* parent)
    : DialogFrame(state.SW_Code, parent),
      state_(state),
      prompter_(prompter),
      checker_(checker),
      change_language_(std::move(change_language)) {
    setObjectName(QStringLiteral("TFSoftOptions"));

    pc_options_ = new QTabWidget(content());
    pc_options_->setObjectName(QStringLiteral("PC_Options"));
    ts_language_ = page(pc_options_, "TS_Language");
    ts_con_options_ = page(pc_options_, "TS_Con_Options");
    ts_soft_settings_ = page(pc_options_, "TS_Soft_Settings");
    auto* content_layout = new QVBoxLayout(content());
    content_layout->setContentsMargins(6, 6, 6, 6);
    content_layout->addWidget(pc_options_);

    // Language: six slots in two columns, each a flag and a name; both take a click. The name
    // is a button (a screen reader says "button", the style shows its focus), pressed also
    // with Return, Enter or the space bar.
    l_sel_lang_ = plain_label(ts_language_, QStringLiteral("L_Sel_Lang"));
    auto* slot_grid = new QGridLayout;
    slot_grid->setHorizontalSpacing(12);
    // The six slots fill column by column: k 0 to 2 go to rows 0 to 2 of grid columns 0 and 1, and
    // k 3 to 5 go to columns 2 and 3. For k = 4 the row is 1 and the column is 2, so the flag sits
    // at (1,2) and the name at (1,3).
    for (int k = 0; k < 6; ++k) {
        slot_flags_[k] = new QLabel(ts_language_);
        slot_flags_[k]->setObjectName(QStringLiteral("I_L%1").arg(k + 1));
        slot_flags_[k]->setFixedSize(48, 48);
        slot_flags_[k]->setScaledContents(true);
        slot_flags_[k]->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter turns a left-button release on the flag
        // into a slot click.
        slot_flags_[k]->installEventFilter(this);
        slot_names_[k] = new QPushButton(ts_language_);
        slot_names_[k]->setObjectName(QStringLiteral("L_L%1").arg(k + 1));
        // With autoDefault off, a focused slot does not take the default-button role, and Return
        // on it is handled in eventFilter instead.
        slot_names_[k]->setAutoDefault(false);
        slot_names_[k]->setCursor(Qt::PointingHandCursor);
        slot_names_[k]->setFocusPolicy(Qt::StrongFocus);
        slot_names_[k]->installEventFilter(this);
        // The slot number passed on is 1-based: button k calls LangClick(k + 1).
        connect(slot_names_[k], &QPushButton::clicked, this, [this, k] { LangClick(k + 1); });
        const int row = k % 3;
        const int column = (k / 3) * 2;
        slot_grid->addWidget(slot_flags_[k], row, column);
        slot_grid->addWidget(slot_names_[k], row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Only the name columns 1 and 3 stretch, so the flag columns stay at the 48-pixel flag width.
    slot_grid->setColumnStretch(1, 1);
    slot_grid->setColumnStretch(3, 1);
    btn_prev_ = new QPushButton(ts_language_);
    btn_prev_->setObjectName(QStringLiteral("Btn_Prev"));
    btn_next_ = new QPushButton(ts_language_);
    btn_next_->setObjectName(QStringLiteral("Btn_Next"));
    l_page_lang_ = plain_label(ts_language_, QStringLiteral("L_Page_Lang"));
    l_page_lang_->setAlignment(Qt::AlignCenter);
    // The paging buttons keep their places when one of them is hidden.
    for (QPushButton* b : {btn_prev_, btn_next_}) {
        QSizePolicy keep = b->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        b->setSizePolicy(keep);
        b->setAutoDefault(false);
    }
    auto* paging = new QHBoxLayout;
    paging->addWidget(btn_prev_);
    paging->addWidget(l_page_lang_, 1);
    paging->addWidget(btn_next_);
    auto* language_layout = new QVBoxLayout(ts_language_);
    language_layout->addWidget(l_sel_lang_);
    language_layout->addLayout(slot_grid);
    language_layout->addStretch(1);
    language_layout->addLayout(paging);

    // Connection.
    cb_internet_ = new QCheckBox(ts_con_options_);
    cb_internet_->setObjectName(QStringLiteral("CB_En_Con"));
    cb_update_ = new QCheckBox(ts_con_options_);
    cb_update_->setObjectName(QStringLiteral("CB_Update"));
    btn_check_update_ = new QPushButton(ts_con_options_);
    btn_check_update_->setObjectName(QStringLiteral("Btn_Check_Update"));
    btn_check_update_->setAutoDefault(false);
    ll_check_update_ = new QLabel(ts_con_options_);
    ll_check_update_->setObjectName(QStringLiteral("LL_Check_Update"));
    // The label accepts link activation from both mouse and keyboard but opens nothing itself;
    // linkActivated goes to LL_Check_UpdateLinkClick.
    ll_check_update_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ll_check_update_->setOpenExternalLinks(false);
    ll_check_update_->setWordWrap(true);
    connect(ll_check_update_, &QLabel::linkActivated, this, &TFSoftOptions::LL_Check_UpdateLinkClick);
    auto* update_row = new QHBoxLayout;
    // The 20-pixel indent places the update option under the internet option, and Update_CheckBox
    // derives its enabled state from both boxes.
    update_row->addSpacing(20);
    update_row->addWidget(cb_update_, 1);
    auto* check_row = new QHBoxLayout;
    check_row->addWidget(btn_check_update_);
    check_row->addStretch(1);
    auto* connection_layout = new QVBoxLayout(ts_con_options_);
    connection_layout->addWidget(cb_internet_);
    connection_layout->addLayout(update_row);
    connection_layout->addSpacing(12);
    connection_layout->addLayout(check_row);
    connection_layout->addWidget(ll_check_update_);
    connection_layout->addStretch(1);

    // Software settings.
    cb_soft_set_jump_table_ = new QCheckBox(ts_soft_settings_);
    cb_soft_set_jump_table_->setObjectName(QStringLiteral("CB_Soft_Set_Jump_Table"));
    cb_doubleclick_auto_size_ = new QCheckBox(ts_soft_settings_);
    cb_doubleclick_auto_size_->setObjectName(QStringLiteral("CB_DoubleClick_Auto_Size"));
    auto* settings_layout = new QVBoxLayout(ts_soft_settings_);
    settings_layout->addWidget(cb_soft_set_jump_table_);
    settings_layout->addWidget(cb_doubleclick_auto_size_);
    settings_layout->addStretch(1);

    // Every checkbox click recomputes which controls are enabled. clicked fires only on user
    // action and not on setChecked, which is why FormShow calls Update_CheckBox itself.
    for (QCheckBox* box : {cb_internet_, cb_update_, cb_soft_set_jump_table_, cb_doubleclick_auto_size_}) {
        connect(box, &QCheckBox::clicked, this, [this] { Update_CheckBox(); });
    }
    connect(btn_prev_, &QPushButton::clicked, this, [this] { Btn_NextClick(false); });
    connect(btn_next_, &QPushButton::clicked, this, [this] { Btn_NextClick(true); });
    connect(btn_check_update_, &QPushButton::clicked, this, &TFSoftOptions::Btn_Check_UpdateClick);
    // A check started elsewhere (the main window's timer) also holds back this button.
    connect(&checker_, &VersionChecker::started, this, [this] { Update_CheckBox(); });
    // The end of any check, whichever showing or window asked for it, re-enables the button.
    connect(&checker_, &VersionChecker::finished, this, [this] { Update_CheckBox(); });

    set_client_size(kClientWidth, kClientHeight, true);
    Set_Lang();
}

void TFSoftOptions::Set_Lang() {
    set_frame_texts(state_.msg(300), state_.msg(301), state_.msg(312), std::string(), state_.msg(313),
                    std::string(), state_.msg(1204));
    pc_options_->setTabText(0, caption_text(state_.msg(302)));
    pc_options_->setTabText(1, caption_text(state_.msg(303)));
    pc_options_->setTabText(2, caption_text(state_.msg(319)));
    l_sel_lang_->setText(to_qstring(state_.msg(304) + language_in_use_));
    // Until a list is loaded this label reads page 1 of 1. Update_Lang_Page below replaces it once
    // a list exists or the dialog is on screen.
    l_page_lang_->setText(to_qstring(state_.msg(305) + "1" + state_.msg(306) + "1"));
    btn_prev_->setText(caption_text(state_.msg(307)));
    btn_next_->setText(caption_text(state_.msg(308)));
    cb_internet_->setText(caption_text(state_.msg(309)));
    cb_update_->setText(caption_text(state_.msg(310)));
    btn_check_update_->setText(caption_text(state_.msg(311)));
    cb_soft_set_jump_table_->setText(caption_text(state_.msg(320)));
    cb_doubleclick_auto_size_->setText(caption_text(state_.msg(321)));
    for (int k = 0; k < 6; ++k) {
        slot_flags_[k]->setToolTip(to_qstring(state_.msg(323)));
        slot_names_[k]->setToolTip(to_qstring(state_.msg(323)));
    }
    // The page on display keeps its slots; its label follows the language.
    if (!sl_languages_.empty() || isVisible()) Update_Lang_Page(show_page_);
}

void TFSoftOptions::FormShow() {
    // showing_ changes on every showing, so a check started in an earlier showing finds its
    // captured number different and leaves the label alone.
    ++showing_;
    language_in_use_ = state_.settings.Current_Language;
    Create_Lang_List();
    Update_CheckBox();
    // The result of an earlier check is hidden; Btn_Check_UpdateClick shows the label again.
    ll_check_update_->hide();
    pc_options_->setCurrentWidget(ts_language_);
    cb_internet_->setChecked(state_.settings.Opt_Internet);
    cb_update_->setChecked(state_.settings.Opt_Update);
    cb_soft_set_jump_table_->setChecked(state_.settings.Opt_Jump_Field);
    cb_doubleclick_auto_size_->setChecked(state_.settings.Opt_Auto_Size);
    // This second call, made once the boxes hold the stored options, decides the enabled state the
    // user sees.
    Update_CheckBox();
}

void TFSoftOptions::Create_Lang_List() {
    sl_languages_ = tessera::Create_Lang_List(state_.Language_Folder);
    // Each reload starts on page 1, whatever page was shown before.
    show_page_ = 1;
    Update_Lang_Page(1);
}

void TFSoftOptions::Update_Lang_Page(int page_number) {
    // The page label, arrow visibility and slot names and flag paths all come from the free
    // tessera::Update_Lang_Page; this method only puts them onto the widgets.
    const LanguagePage p = tessera::Update_Lang_Page(state_, sl_languages_, page_number);
    show_selected_language();
    l_page_lang_->setText(to_qstring(p.page_label));
    btn_prev_->setVisible(p.prev_visible);
    btn_next_->setVisible(p.next_visible);
    for (int k = 0; k < LanguagePage::kSlots; ++k) {
        const LanguagePage::Slot& slot = p.slot[k];
        // An empty name marks an unused slot, and both its name and its flag are hidden.
        const bool visible = !slot.name.empty();
        slot_names_[k]->setVisible(visible);
        // A single '&' in a button text marks a shortcut, so each is doubled to show it literally.
        // For example, "A&B" becomes "A&&B" and displays as "A&B". The accessible name keeps the
        // plain name.
        slot_names_[k]->setText(to_qstring(slot.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        slot_names_[k]->setAccessibleName(to_qstring(slot.name));
        QPixmap flag;
        // A missing or unreadable picture leaves the pixmap null, and then the flag is hidden
        // while the name stays visible.
        if (visible && !slot.picture.empty()) flag.load(to_qstring(path_to_utf8(slot.picture)));
        slot_flags_[k]->setPixmap(flag);
        slot_flags_[k]->setVisible(visible && !flag.isNull());
    }
}

void TFSoftOptions::show_selected_language() {
    l_sel_lang_->setText(to_qstring(state_.msg(304) + language_in_use_));
}

void TFSoftOptions::Btn_NextClick(bool forward) {
    // The page count comes from language_page_count of the list size, and turn_language_page
    // decides what happens past the first or last page.
    show_page_ = turn_language_page(show_page_, language_page_count(sl_languages_.size()), forward);
    Update_Lang_Page(show_page_);
}

void TFSoftOptions::LangClick(int slot) {
    // This maps the slot to a list index. With kSlots at 6, page 2 slot 3 gives (2-1)*6+3-1 = 8,
    // the ninth file.
    const long i = static_cast<long>(show_page_ - 1) * LanguagePage::kSlots + slot - 1;
    // An out-of-range slot, or an index past the end of the list, returns with nothing changed.
    if (slot < 1 || slot > LanguagePage::kSlots || i < 0 || i >= static_cast<long>(sl_languages_.size())) return;
    const std::string name = language_name(sl_languages_[static_cast<std::size_t>(i)]);
    // A file the program cannot read (over 64 MB, not readable) is refused before the
    // question, with the reason naming it; nothing changes.
    MessageTable chosen;
    // switched is kept apart from name because it is handed to Load_Language, and its value after
    // the call, not name, becomes language_in_use_.
    std::string switched = name;
    if (const std::optional<MessageText> refusal = Load_Language(chosen, state_.Language_Folder, switched)) {
        prompter_.error(state_.messages.text(*refusal));
        return;
    }
    // Declining the question leaves both the message table and language_in_use_ as they were, and
    // the loaded table is discarded.
    if (!prompter_.question(language_switch_question(state_, language_in_use_, name))) return;
    // The table changes now; the program's language only with OK. A file gone meanwhile
    // gives English, and English is what OK then keeps.
    language_in_use_ = switched;
    state_.messages = std::move(chosen);
    // The check avoids calling an empty std::function, which would throw std::bad_function_call.
    if (change_language_) change_language_();
    show_selected_language();
}

void TFSoftOptions::Update_CheckBox() {
    const OptionsEnabling e = tessera::Update_CheckBox(cb_internet_->isChecked(), cb_update_->isChecked());
    cb_update_->setEnabled(e.cb_update);
    // The check button also stays disabled while any check runs, so this page does not add
    // requests to one already under way.
    btn_check_update_->setEnabled(e.btn_check_update && !checker_.running());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
    // The label shows message 322 as plain text while the result is awaited.
    ll_check_update_->setTextFormat(Qt::PlainText);
    ll_check_update_->setText(to_qstring(state_.msg(322)));
    ll_check_update_->show();
    // The showing number is captured by value and compared with the member when the result
    // arrives.
    checker_.request(this, [this, asked_in = showing_](const VersionCheckResult& result) {
        if (asked_in != showing_) return;  // the dialog was closed and opened again meanwhile
        if (result.newer) {
            ll_check_update_->setTextFormat(Qt::RichText);
            // Both the URL and the link text are HTML-escaped before going into the anchor, so an
            // & or a quote in either is shown as text rather than taken as markup.
            ll_check_update_->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                                          .arg(to_qstring(maker_download_page_url()).toHtmlEscaped(),
                                               to_qstring(state_.msg(314)).toHtmlEscaped()));
        } else {
            ll_check_update_->setTextFormat(Qt::PlainText);
            ll_check_update_->setText(to_qstring(state_.msg(315)));
        }
        ll_check_update_->show();
        Update_CheckBox();
    });
    Update_CheckBox();
}

// The link is the download-page URL built in the callback above, and QDesktopServices hands it to
// the system's handler.
void TFSoftOptions::LL_Check_UpdateLinkClick(const QString& link) { QDesktopServices::openUrl(QUrl(link)); }

void TFSoftOptions::Btn_OKClick() {
    // language_in_use_ holds the name as loaded in LangClick, or the stored one from FormShow when
    // no language was chosen.
    state_.settings.Current_Language = language_in_use_;
    state_.settings.Opt_Internet = cb_internet_->isChecked();
    state_.settings.Opt_Update = cb_update_->isChecked();  // also when it is disabled
    state_.settings.Opt_Jump_Field = cb_soft_set_jump_table_->isChecked();
    state_.settings.Opt_Auto_Size = cb_doubleclick_auto_size_->isChecked();
    accept();  // the main window saves the settings and sets its timer
}

bool TFSoftOptions::eventFilter(QObject* watched, QEvent* event) {
    // Only the twelve slot widgets are handled here; any other object or event passes on to
    // DialogFrame's filter.
    for (int k = 0; k < 6; ++k) {
        if (watched == slot_flags_[k] && event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            LangClick(k + 1);
            // Returning true consumes the release, so the label gets no further handling of it.
            return true;
        }
        // Space already presses the button and reaches LangClick through clicked. Return and Enter
        // are caught here and consumed.
        if (watched == slot_names_[k] && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                LangClick(k + 1);
                return true;
            }
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

}  // namespace tessera
