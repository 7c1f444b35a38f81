/*
 * Builds the main window of the configurator: a title panel, the step labels and step buttons, and
 * the maker's link, all laid out at a fixed size. Set_Lang fills every text from the language
 * messages. Change_Language also runs each dialog callback that was registered with add_set_lang.
 * The step buttons call the StepActions given through set_step_actions, each wrapped in
 * run_guarded, and the project steps first check that a project is open. A timer drives the
 * new-version check: it stops while a check runs, Update_Check_Done shows or hides the update
 * link, and the timer then restarts at the repeat interval. The event filter makes Return and
 * Enter press the focused button and makes the maker's label act as a link. Closing the window
 * stops the timer and saves the settings.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "app/app_state.h"
#include "app/gui/new_project_dialog.h"
#include "app/gui/open_conf_dialog.h"
#include "app/maker_site.h"
#include "app/project_store.h"
#include "app/settings_file.h"
#include "app/startup.h"
#include "common/prompter.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::caption_text;
using gui::to_qstring;

namespace {

constexpr int kKeyHint = 1204;  // "%1 (%2)": a hint and the keys that press its button
// Window background colour; kGrey below is used for the title texts and the separator line.
const QColor kBackground(248, 247, 237);
const QColor kGrey(128, 128, 128);

QLabel* make_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // texts come from language files: never markup
    return label;
}

// A label whose text comes from a language file: it wraps at blanks instead of being cut off.
QLabel* make_wrapping_label(QWidget* parent, const char* name) {
    QLabel* label = make_label(parent, name);
    label->setWordWrap(true);
    return label;
}

QPushButton* make_step_button(QWidget* parent, const char* name, QStyle::StandardPixmap picture) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(170, 36);  // the English size; a longer caption widens the button
    // A Minimum horizontal policy lets a translated caption widen the button, while the height
    // stays fixed.
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    button->setIcon(parent->style()->standardIcon(picture));
    // eventFilter makes Return press the focused button, so no button takes Return as the default.
    button->setAutoDefault(false);
    return button;
}

QToolButton* make_icon_button(QWidget* parent, const char* name, QStyle::StandardPixmap picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    // The icon buttons are fixed at 50 by 50 with 32-pixel icons; autoRaise draws them flat until
    // the mouse is over them.
    button->setFixedSize(50, 50);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    // Strong focus lets Tab and a click reach them, which the tab order and the Enter handling
    // rely on.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

// place_controls must run before the texts, the timer and Set_Lang, because all of them use the
// widgets it creates. The two project dialogs are created after Set_Lang and are registered with
// add_set_lang, so only Change_Language updates their texts.
TFTesseraFirmWare::TFTesseraFirmWare(AppState& state, Prompter& prompter, QWidget* parent)
    : QWidget(parent), state_(state), prompter_(prompter) {
    setObjectName(QStringLiteral("TFTesseraFirmWare"));
    // A fixed window with only the close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette background = palette();
    background.setColor(QPalette::Window, kBackground);
    setPalette(background);
    setAutoFillBackground(true);

    // This sets the window to its fixed size, which the centring at the end reads through rect().
    place_controls();

    setWindowTitle(to_qstring(state_.Title_Text));
    l_sw_code_->setText(to_qstring(state_.SW_Code));
    l_sw_desc_->setText(to_qstring(state_.SW_Desc));
    l_corvane_->setText(to_qstring(maker_address_text()));
    // Starts the first-check timer only if the settings enable the version check.
    apply_update_timer();
    Set_Lang();

    // The dialogs are parented to this window, so they are deleted along with it.
    new_project_ = new TFNew_Project(state_, prompter_, this);
    open_conf_ = new TFOpenConf(state_, this);
    add_set_lang([this] { new_project_->Set_Lang(); });
    add_set_lang([this] { open_conf_->Set_Lang(); });
    btn_new_->setFocus();  // Step 1 is where a user starts

    // When Qt reports no primary screen, the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFTesseraFirmWare::~TFTesseraFirmWare() = default;

void TFTesseraFirmWare::place_controls() {
    l_sw_code_ = make_label(this, "L_SW_Code");
    QFont big(QStringLiteral("Verdana"), 20, QFont::Bold);
    l_sw_code_->setFont(big);
    QPalette grey = l_sw_code_->palette();
    grey.setColor(QPalette::WindowText, kGrey);
    l_sw_code_->setPalette(grey);
    l_sw_desc_ = make_label(this, "L_SW_Desc");
    QFont bold = font();
    bold.setBold(true);
    l_sw_desc_->setFont(bold);
    l_sw_desc_->setPalette(grey);

    ll_update_ = new QLabel(this);
    ll_update_->setObjectName(QStringLiteral("LL_Update"));
    // Rich text lets the label show a link. With external links turned off, a click arrives
    // through linkActivated at LL_UpdateLinkClick.
    ll_update_->setTextFormat(Qt::RichText);
    ll_update_->setWordWrap(true);
    ll_update_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    ll_update_->setOpenExternalLinks(false);
    // Stays hidden until Update_Check_Done reports a newer version.
    ll_update_->hide();
    connect(ll_update_, &QLabel::linkActivated, this, &TFTesseraFirmWare::LL_UpdateLinkClick);

    btn_info_ = make_icon_button(this, "Btn_Info", QStyle::SP_MessageBoxInformation);
    btn_opz_ = make_icon_button(this, "Btn_Opz", QStyle::SP_FileDialogDetailedView);
    btn_close_ = make_icon_button(this, "Btn_Close", QStyle::SP_DialogCloseButton);

    l_begin_ = make_wrapping_label(this, "L_Begin");
    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setFrameShape(QFrame::Box);
    shape2->setMinimumHeight(36);
    // The two project-name lines sit inside the Shape2 box.
    l_name_conf_ = make_wrapping_label(shape2, "L_Name_Conf");
    l_name_conf_l2_ = make_wrapping_label(shape2, "L_Name_Conf_L2");

    // Eight step labels are created so that the grid rows match the message numbers 1 to 8 that
    // Set_Lang reads.
    static const char* const kStepNames[8] = {"L_Step_1", "L_Step_2", "L_Step_3", "L_Step_4",
                                              "L_Step_5", "L_Step_6", "L_Step_7", "L_Step_8"};
    for (int i = 0; i < 8; ++i) {
        l_step_[i] = make_wrapping_label(this, kStepNames[i]);
        l_step_[i]->setVisible(i < 4);  // steps 5 to 8 belong to other converter families
    }

    btn_new_ = make_step_button(this, "Btn_New", QStyle::SP_FileIcon);
    btn_open_ = make_step_button(this, "Btn_Open", QStyle::SP_DialogOpenButton);
    btn_prm_gen_ = make_step_button(this, "Btn_Prm_Gen", QStyle::SP_ComputerIcon);
    btn_mqtt_set_topic_ = make_step_button(this, "Btn_MQTT_Set_Topic", QStyle::SP_FileDialogListView);
    btn_create_bin_ = make_step_button(this, "Btn_CreateBin", QStyle::SP_DriveNetIcon);

    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFixedHeight(1);
    QPalette line = shape1->palette();
    line.setColor(QPalette::Window, kGrey);
    shape1->setPalette(line);
    shape1->setAutoFillBackground(true);

    // The maker's address sits level with step 4; it can be reached with Tab and opened
    // with Enter or the space bar as well as with the mouse.
    l_corvane_ = make_label(this, "L_Corvane");
    l_corvane_->setCursor(Qt::PointingHandCursor);
    l_corvane_->setFocusPolicy(Qt::StrongFocus);
    QPalette link = l_corvane_->palette();
    link.setColor(QPalette::WindowText, QColor(0, 0, 160));
    l_corvane_->setPalette(link);
    l_corvane_->installEventFilter(this);
    // The link shows when it has the focus, as a button does.
    l_corvane_->setStyleSheet(QStringLiteral("QLabel:focus { border: 1px dotted; }"));

    // Title panel: the program's code and description, the update link, the icon buttons.
    auto* title_text = new QVBoxLayout;
    title_text->setSpacing(0);
    title_text->addWidget(l_sw_code_);
    title_text->addWidget(l_sw_desc_);
    auto* title = new QHBoxLayout;
    title->setContentsMargins(6, 0, 2, 0);
    title->setSpacing(8);
    title->addLayout(title_text);
    title->addWidget(ll_update_, 1, Qt::AlignTop);
    title->addStretch();
    // The icon buttons are added after the stretch, so they stay at the right edge, aligned to the
    // top.
    for (QToolButton* b : {btn_info_, btn_opz_, btn_close_}) title->addWidget(b, 0, Qt::AlignTop);

    auto* name_lines = new QVBoxLayout(shape2);
    name_lines->setContentsMargins(6, 4, 4, 4);
    name_lines->setSpacing(0);
    name_lines->addWidget(l_name_conf_);
    name_lines->addWidget(l_name_conf_l2_);

    // The steps: a label column and two button columns; the maker's link takes the free end of
    // step 4's row, so wider buttons only narrow the gap before it.
    auto* steps = new QGridLayout;
    steps->setContentsMargins(6, 0, 19, 0);
    steps->setHorizontalSpacing(8);
    steps->setVerticalSpacing(8);
    // Column 0 holds the step labels, and column 3 is the only stretching column, so it takes up
    // the window's spare width.
    steps->setColumnMinimumWidth(0, 56);
    steps->setColumnStretch(3, 1);
    steps->addWidget(l_begin_, 0, 0, Qt::AlignVCenter);
    // The project-name box spans both button columns of the first row.
    steps->addWidget(shape2, 0, 1, 1, 2);
    // Label i goes in row i+1, so row 4 is step 4, the row shared by the update button and the
    // maker's link.
    for (int i = 0; i < 8; ++i) steps->addWidget(l_step_[i], 1 + i, 0, Qt::AlignVCenter);
    steps->addWidget(btn_new_, 1, 1);
    steps->addWidget(btn_open_, 1, 2);
    steps->addWidget(btn_prm_gen_, 2, 1);
    steps->addWidget(btn_mqtt_set_topic_, 3, 1);
    steps->addWidget(btn_create_bin_, 4, 1);
    steps->addWidget(l_corvane_, 4, 2, 1, 2, Qt::AlignVCenter | Qt::AlignRight);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(10, 8, 10, 8);
    page->setSpacing(0);
    page->addLayout(title);
    page->addSpacing(12);
    page->addLayout(steps);
    page->addSpacing(15);
    page->addWidget(shape1);
    page->addStretch();

    timer_update_ = new QTimer(this);
    timer_update_->setObjectName(QStringLiteral("Timer_Update"));
    // The first check waits kTimerInterval; once a check is done, Update_Check_Done changes the
    // interval to kTimerRepeatInterval.
    timer_update_->setInterval(kTimerInterval);
    connect(timer_update_, &QTimer::timeout, this, &TFTesseraFirmWare::Timer_UpdateTimer);

    // Each button starts its own action; the three steps of a project need an open project.
    connect(btn_new_, &QAbstractButton::clicked, this, &TFTesseraFirmWare::Create_New_Project);
    connect(btn_open_, &QAbstractButton::clicked, this, &TFTesseraFirmWare::Open_Project);
    connect(btn_close_, &QAbstractButton::clicked, this, &QWidget::close);
    // Information and Options work without an open project; the three project steps below go
    // through run_project_step.
    connect(btn_info_, &QAbstractButton::clicked, this, [this] { run_action(actions_.show_about); });
    connect(btn_opz_, &QAbstractButton::clicked, this, &TFTesseraFirmWare::Btn_OpzClick);
    connect(btn_prm_gen_, &QAbstractButton::clicked, this, [this] { run_project_step(actions_.show_par_gen); });
    connect(btn_mqtt_set_topic_, &QAbstractButton::clicked, this,
            [this] { run_project_step(actions_.show_topic_editor); });
    connect(btn_create_bin_, &QAbstractButton::clicked, this, [this] { run_project_step(actions_.update_device); });
    // buttons and keys are paired by index, so the two arrays must keep the same order and length.
    QAbstractButton* const buttons[] = {btn_new_,        btn_open_, btn_prm_gen_, btn_mqtt_set_topic_,
                                        btn_create_bin_, btn_info_, btn_opz_,     btn_close_};
    // Each has its keys (shown in its hint), and Return or Enter presses the one with the
    // focus, as the space bar does.
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_N),     QKeySequence(Qt::CTRL | Qt::Key_O),
                                 QKeySequence(Qt::CTRL | Qt::Key_2),     QKeySequence(Qt::CTRL | Qt::Key_3),
                                 QKeySequence(Qt::CTRL | Qt::Key_4),     QKeySequence(Qt::Key_F1),
                                 QKeySequence(Qt::CTRL | Qt::Key_Comma), QKeySequence(Qt::CTRL | Qt::Key_Q)};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        buttons[i]->setProperty("keys", keys[i]);  // setText replaces a button's shortcut: Set_Lang puts it back
        buttons[i]->setShortcut(keys[i]);
        // Each button's key presses pass through eventFilter, which is where Return and Enter are
        // handled.
        buttons[i]->installEventFilter(this);
    }
    // Keyboard order follows the steps, then the icon buttons, then the link.
    QWidget* const order[] = {btn_new_, btn_open_, btn_prm_gen_, btn_mqtt_set_topic_,
                              btn_create_bin_, btn_info_, btn_opz_, btn_close_, l_corvane_};
    // Each widget in order is linked to the next, ending at the maker's link.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    // The fixed size is kClientWidth by kClientHeight, so translated texts must fit within it by
    // wrapping.
    setFixedSize(kClientWidth, kClientHeight);
}

void TFTesseraFirmWare::Set_Lang() {
    // Message 0 is the heading beside the name box; messages 1 to 8 fill the step labels in order.
    l_begin_->setText(to_qstring(state_.msg(0)));
    for (int i = 0; i < 8; ++i) l_step_[i]->setText(to_qstring(state_.msg(1 + i)));

    // The icon buttons have no caption text, so their shortcuts survive and only the hint and
    // accessible name change. Messages 12 to 14 supply them.
    const std::pair<QToolButton*, int> icon_hints[] = {{btn_info_, 12}, {btn_opz_, 13}, {btn_close_, 14}};
    for (const auto& [button, index] : icon_hints) {
        button->setToolTip(
            gui::hint_with_keys(state_.msg(kKeyHint), state_.msg(index), {}, button->shortcut()));
        // Gives screen readers a name for buttons that show only an icon.
        button->setAccessibleName(to_qstring(state_.msg(index)));
    }

    struct StepText {
        QPushButton* button;
        int caption;
        int hint;
    };
    // Each entry gives a button, its caption message and its hint message.
    const StepText steps[] = {{btn_new_, 15, 22},
                              {btn_open_, 16, 23},
                              {btn_prm_gen_, 20, 24},
                              {btn_mqtt_set_topic_, 21, 25},
                              {btn_create_bin_, 17, 26}};
    for (const StepText& s : steps) {
        s.button->setText(caption_text(state_.msg(s.caption)));
        // The shortcut is restored after setText and before the tooltip is built, because the
        // tooltip reads button->shortcut() to show the keys.
        s.button->setShortcut(s.button->property("keys").value<QKeySequence>());
        s.button->setToolTip(
            gui::hint_with_keys(state_.msg(kKeyHint), state_.msg(s.hint), {}, s.button->shortcut()));
    }
    // The project labels also come from messages, so they are redrawn with the new language.
    show_project_labels();
}

void TFTesseraFirmWare::show_project_labels() {
    // An empty Project_Name means no project is open, and two fixed messages are shown. Otherwise
    // message 11 comes first, followed by the project's name.
    if (state_.settings.Project_Name.empty()) {
        l_name_conf_->setText(to_qstring(state_.msg(9)));
        l_name_conf_l2_->setText(to_qstring(state_.msg(10)));
    } else {
        l_name_conf_->setText(to_qstring(state_.msg(11)));
        l_name_conf_l2_->setText(to_qstring(state_.settings.Project_Name));
    }
}

void TFTesseraFirmWare::Change_Language() {
    Set_Lang();
    // The window's own texts come first, then each registered dialog callback in the order it was
    // added.
    for (const auto& set_lang : set_langs_) set_lang();
}

void TFTesseraFirmWare::Btn_OpzClick() {
    bool confirmed = false;
    if (actions_.show_options) {
        // show_options reports whether the dialog was accepted; if it throws, run_guarded handles
        // the exception and confirmed stays false.
        gui::run_guarded(prompter_, state_.messages, [&] { confirmed = actions_.show_options(); });
    }
    // Only an accepted Options dialog saves the settings and re-applies the timer, since the
    // dialog can switch the version check on or off.
    if (confirmed) {
        save_settings();
        apply_update_timer();
    }
}

void TFTesseraFirmWare::run_project_step(const std::function<void()>& action) {
    // Without an open project, message 18 is shown and the step's action does not run.
    if (!state_.project_active()) {
        prompter_.error(state_.msg(18));
        return;
    }
    run_action(action);
}

void TFTesseraFirmWare::run_action(const std::function<void()>& action) {
    // An unset action does nothing, so a window whose actions were never set just ignores the
    // button.
    if (action) gui::run_guarded(prompter_, state_.messages, action);
}

void TFTesseraFirmWare::Create_New_Project() {
    // The labels change only when the dialog is accepted; a cancel leaves the current project
    // shown.
    if (new_project_->exec() == QDialog::Accepted) show_project_labels();
}

void TFTesseraFirmWare::Open_Project() {
    if (open_conf_->exec() != QDialog::Accepted) return;
    // The project is opened into state_ under the chosen name, and the labels are then redrawn
    // from state_.
    open_project(state_, open_conf_->Name_Conf());
    show_project_labels();
}

bool TFTesseraFirmWare::save_settings() {
    // Returns run_guarded's result, which is false when Save_Setting failed.
    return gui::run_guarded(prompter_, state_.messages, [this] { Save_Setting(state_); });
}

void TFTesseraFirmWare::apply_update_timer() {
    // While a check is running the timer stays stopped; Update_Check_Done calls this again once
    // the result arrives.
    if (checking_) return;  // the running check's result sets the timer
    if (update_timer_enabled(state_)) {
        // The check avoids calling start() on a running timer, because that would restart its
        // countdown.
        if (!timer_update_->isActive()) timer_update_->start();
    } else {
        timer_update_->stop();
    }
}

void TFTesseraFirmWare::Timer_UpdateTimer() {
    // Stopping first and setting checking_ ensures no second check starts, even if the options are
    // confirmed, until this one ends.
    timer_update_->stop();
    checking_ = true;
    // With no check action, or when run_guarded returns false, the check ends here with no newer
    // version, so the timer cycle goes on.
    if (!actions_.check_version || !gui::run_guarded(prompter_, state_.messages, actions_.check_version)) {
        Update_Check_Done(false);
    }
}

void TFTesseraFirmWare::Update_Check_Done(bool newer) {
    if (newer) {
        show_update_link(to_qstring(state_.msg(19)), to_qstring(maker_download_page_url()));
    } else {
        ll_update_->hide();
    }
    checking_ = false;
    // Every check after the first waits the repeat interval.
    timer_update_->setInterval(kTimerRepeatInterval);
    // Restarts the timer only if the settings still enable the check.
    apply_update_timer();
}

void TFTesseraFirmWare::show_update_link(const QString& text, const QString& target) {
    // The label renders rich text, so both the URL and the translated text are escaped before
    // being put into the anchor.
    const QString href = target.toHtmlEscaped();
    ll_update_->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(href, text.toHtmlEscaped()));
    ll_update_->show();
}

void TFTesseraFirmWare::LL_UpdateLinkClick(const QString& link) {
    QDesktopServices::openUrl(QUrl(link));  // the shell's answer is not looked at
}

void TFTesseraFirmWare::L_CorvaneClick() {
    // The page opened depends on the program's SW_Code.
    QDesktopServices::openUrl(QUrl(to_qstring(maker_home_page_url(state_.SW_Code))));
}

// This filter is installed on the eight buttons and on l_corvane_. Returning true consumes the
// event, and everything else goes on to QWidget::eventFilter.
bool TFTesseraFirmWare::eventFilter(QObject* watched, QEvent* event) {
    if (auto* button = qobject_cast<QAbstractButton*>(watched);
        button != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Return and Enter press the button that has the focus, the same way the space bar
            // does.
            button->click();
            return true;
        }
    }
    // l_corvane_ is a QLabel, so the button branch above never matches it; here a left-button
    // release, Return, Enter or Space opens the maker's page.
    if (watched == l_corvane_) {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            L_CorvaneClick();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                L_CorvaneClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFTesseraFirmWare::closeEvent(QCloseEvent* event) {
    // The timer is stopped first, so no version check starts while the settings are saved and the
    // window closes.
    timer_update_->stop();
    save_settings();  // a failure is shown once; the program still ends
    // The close is accepted even when saving fails.
    event->accept();
}

}  // namespace tessera
