/*
 * TFBoot is the update dialog: the user types a device's IPv4 address into four fields, picks an
 * update option and read-back, and sees topic warnings and how this update compares with the
 * images last sent. Btn_UpdateClick locks the dialog through set_busy and runs the reachability
 * check on a worker thread. check_finished then either reports a failed check and unlocks, or goes
 * on to run_updater, which writes the job and starts the external updater. Timer ticks poll that
 * program through watch_updater until updater_finished reports the result, keeps the sent images
 * on success and unlocks once queued input has been handled. While busy, Cancel, Escape and
 * closing are refused.
 */
#include "update/gui/boot_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

#include "app/app_state.h"
#include "common/clock.h"
#include "common/project_error.h"
#include "common/prompter.h"
#include "messages/message_fill_in.h"
#include "messages/message_ref.h"
#include "mqtt_topics/project_data_map.h"
#include "mqtt_topics/split_ip_address.h"
#include "project/project_diff.h"
#include "project/sent_images.h"
#include "update/echo_client.h"
#include "update/gui/updater_progress.h"
#include "update/job_file.h"
#include "update/reachability.h"
#include "update/updater_handoff.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::caption_text;
using gui::to_qstring;
using gui::to_utf8;

namespace {

constexpr int kTopicWarnings = 1208;    // "The topic tables have %1 warnings: ..."
constexpr int kOneTopicWarning = 1209;
constexpr int kPartOf = 1418;  // "%1, part %2 of %3"

QWidget* make_panel(QWidget* parent, const char* name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// Plain text format keeps translated texts and typed addresses from ever being read as rich text.
QLabel* make_label(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TFBoot::TFBoot(AppState& state, Prompter& prompter, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state), prompter_(prompter) {
    setObjectName(QStringLiteral("TFBoot"));
    // Empty services are filled with defaults here, so the dialog can check and update before the
    // application sets its own.
    set_services({});

    // The frame's OK button is this dialog's Btn_Update; its button panel is P_Button.
    Btn_OK()->setObjectName(QStringLiteral("Btn_Update"));
    // An update is never started by Return: the dialog opens on a remembered address.
    Btn_OK()->setDefault(false);
    Btn_OK()->setAutoDefault(false);
    QWidget* p_button = Btn_OK()->parentWidget();
    p_button->setObjectName(QStringLiteral("P_Button"));

    // Panels in tab order: P_IP_Address, P_Eth_Search, P_Options, P_Serial.
    p_ip_address_ = make_panel(content(), "P_IP_Address");
    p_ip_address_->setFixedHeight(kIpPanelHeight);
    l_ip_address_ = make_label(p_ip_address_, "L_IP_Address");
    auto* fields = new QHBoxLayout;
    fields->setSpacing(4);
    // Builds the fields E_IP1 to E_IP4, each starting at "0", with the labels L_Dot1 to L_Dot3
    // between them.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            QLabel* dot = make_label(p_ip_address_, "");
            dot->setObjectName(QStringLiteral("L_Dot%1").arg(i));
            dot->setText(QStringLiteral("."));
            fields->addWidget(dot);
        }
        e_ip_[i] = new QLineEdit(QStringLiteral("0"), p_ip_address_);
        e_ip_[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        e_ip_[i]->setFixedWidth(56);
        // The filter lets eventFilter see a typed dot before the field does.
        e_ip_[i]->installEventFilter(this);
        fields->addWidget(e_ip_[i]);
    }
    fields->addStretch(1);
    auto* ip_layout = new QVBoxLayout(p_ip_address_);
    ip_layout->setContentsMargins(16, 8, 16, 4);
    ip_layout->addWidget(l_ip_address_);
    ip_layout->addLayout(fields);

    p_eth_search_ = make_panel(content(), "P_Eth_Search");  // no behaviour in this build
    p_eth_search_->hide();

    p_options_ = make_panel(content(), "P_Options");
    p_options_->setFixedHeight(kOptionsPanelHeight);
    l_update_option_ = make_label(p_options_, "L_Update_Option");
    cb_update_options_ = new QComboBox(p_options_);
    cb_update_options_->setObjectName(QStringLiteral("CB_Update_Options"));
    cb_read_back_ = new QCheckBox(p_options_);
    cb_read_back_->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    l_updater_status_ = make_label(p_options_, "L_Updater_Status");
    l_updater_status_->setWordWrap(true);
    l_topic_warnings_ = make_label(p_options_, "L_Topic_Warnings");
    l_topic_warnings_->setWordWrap(true);
    auto* options_layout = new QGridLayout(p_options_);
    options_layout->setContentsMargins(16, 4, 16, 4);
    options_layout->addWidget(l_update_option_, 0, 0);
    options_layout->addWidget(cb_update_options_, 0, 1);
    options_layout->addWidget(cb_read_back_, 1, 1);
    options_layout->addWidget(l_topic_warnings_, 2, 0, 1, 2);
    options_layout->addWidget(l_updater_status_, 3, 0, 1, 2);
    options_layout->setColumnStretch(1, 1);

    // What this update changes against the images last sent, and the review behind it.
    p_changes_ = make_panel(content(), "P_Changes");
    p_changes_->setFixedHeight(kChangesPanelHeight);
    l_update_changes_ = make_label(p_changes_, "L_Update_Changes");
    l_update_changes_->setWordWrap(true);  // a translation may need a second line
    btn_show_changes_ = new QPushButton(p_changes_);
    btn_show_changes_->setObjectName(QStringLiteral("Btn_Show_Changes"));
    auto* changes_layout = new QHBoxLayout(p_changes_);
    changes_layout->setContentsMargins(16, 2, 16, 2);
    changes_layout->addWidget(l_update_changes_, 1);
    changes_layout->addWidget(btn_show_changes_);
    connect(btn_show_changes_, &QPushButton::clicked, this, &TFBoot::Btn_Show_ChangesClick);

    p_serial_ = make_panel(content(), "P_Serial");  // the serial variant is not used here
    p_serial_->hide();

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(p_ip_address_);
    layout->addWidget(p_eth_search_);
    layout->addWidget(p_options_);
    layout->addWidget(p_changes_);
    layout->addWidget(p_serial_);

    // The tab order follows the panels top to bottom and ends on Btn_Update and then Cancel.
    setTabOrder(e_ip_[0], e_ip_[1]);
    setTabOrder(e_ip_[1], e_ip_[2]);
    setTabOrder(e_ip_[2], e_ip_[3]);
    setTabOrder(e_ip_[3], cb_update_options_);
    setTabOrder(cb_update_options_, cb_read_back_);
    setTabOrder(cb_read_back_, btn_show_changes_);
    setTabOrder(btn_show_changes_, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());

    updater_timer_ = new QTimer(this);
    // The timer runs only while an updater program does: run_updater starts it and
    // updater_finished stops it.
    updater_timer_->setInterval(static_cast<int>(kProgramPollMs));
    connect(updater_timer_, &QTimer::timeout, this, &TFBoot::watch_updater);

    // The height adds only the panels that are shown; P_Eth_Search and P_Serial stay hidden and
    // take no room.
    set_client_size(kClientWidth,
                    kTitleHeight + kIpPanelHeight + kOptionsPanelHeight + kChangesPanelHeight + kButtonPanelHeight,
                    true);
    Set_Lang();
}

TFBoot::~TFBoot() {
    // A check still running (the program ends meanwhile) finishes before its objects go.
    if (check_thread_ != nullptr) {
        // Disconnecting first keeps the queued finished signal from calling check_finished on a
        // dialog being destroyed; waiting keeps the worker from writing last_check_ after it is
        // gone.
        check_thread_->disconnect(this);
        check_thread_->wait();
        delete check_thread_;
    }
}

// A clock made here is created once and kept in own_clock_, so a later call with no clock reuses
// it and the pointer stays valid.
void TFBoot::set_services(UpdateServices services) {
    services_ = std::move(services);
    if (!services_.make_echo_client) services_.make_echo_client = make_system_echo_client;
    if (services_.clock == nullptr) {
        if (!own_clock_) own_clock_ = std::make_unique<SteadyClock>();
        services_.clock = own_clock_.get();
    }
}

void TFBoot::Set_Lang() {
    set_frame_texts(state_.msg(1002), state_.msg(1003), state_.msg(1020), state_.msg(1035),
                    state_.msg(1019), state_.msg(1034), state_.msg(1204));
    l_ip_address_->setText(to_qstring(state_.msg(1006)));
    for (int i = 0; i < 4; ++i) {
        // The tool tips come from messages 1021 to 1024, one for each field.
        e_ip_[i]->setToolTip(to_qstring(state_.msg(1021 + i)));
        // The four fields are told apart: "Insert the IP Address of Device, part 1 of 4".
        e_ip_[i]->setAccessibleName(
            to_qstring(state_.messages.text(MessageRef{kPartOf, {state_.msg(1006), std::to_string(i + 1), "4"}})));
    }
    l_update_option_->setText(to_qstring(state_.msg(1014)));
    cb_update_options_->setAccessibleName(to_qstring(state_.msg(1014)));
    cb_update_options_->clear();
    for (int index : {1015, 1016, 1017}) cb_update_options_->addItem(to_qstring(state_.msg(index)));
    cb_update_options_->setCurrentIndex(0);
    cb_update_options_->setToolTip(to_qstring(state_.msg(1032)));
    cb_read_back_->setText(caption_text(state_.msg(1018)));
    cb_read_back_->setToolTip(to_qstring(state_.msg(1033)));
    btn_show_changes_->setText(caption_text(state_.msg(1502)));
    btn_show_changes_->setToolTip(to_qstring(state_.msg(1503)));
}

void TFBoot::FormShow() {
    // Texts are set first because Set_Lang resets the option combo to its first item; the
    // remembered option and read-back are applied after it.
    Set_Lang();
    L_SW_Code()->setText(to_qstring(state_.SW_Code));
    p_ip_address_->show();
    p_options_->show();
    p_serial_->hide();
    p_eth_search_->hide();
    l_updater_status_->clear();
    show_topic_warnings();
    std::string octets[4];
    // Last_IP fills the fields only when it splits into four parts; otherwise they keep the texts
    // they already had, "0" in a new dialog.
    if (!state_.settings.Last_IP.empty() &&
        Split_IP_Address(state_.settings.Last_IP, octets[0], octets[1], octets[2], octets[3])) {
        for (int i = 0; i < 4; ++i) e_ip_[i]->setText(to_qstring(octets[i]));
    }
    // An Update_Option that maps to no option falls back to the first item.
    cb_update_options_->setCurrentIndex(
        update_option_from_index(state_.Update_Option) ? state_.Update_Option : 0);
    cb_read_back_->setChecked(state_.Read_Back);
    show_sent_comparison();
    if (e_ip_[0]->isEnabled() && e_ip_[0]->isVisible()) e_ip_[0]->setFocus(Qt::OtherFocusReason);
}

// What the Data Map warns about reaches the user before the device gets the tables.
void TFBoot::show_topic_warnings() {
    // Without an active project the count is 0 and the label is hidden; one warning uses its own
    // message, and 3 warnings give kTopicWarnings filled with "3".
    const std::size_t count =
        state_.project_active() ? project_data_map_warning_count(state_.Project_Folder) : 0;
    const std::string text = count == 1 ? state_.msg(kOneTopicWarning)
                                        : fill_in_message(state_.msg(kTopicWarnings), {std::to_string(count)});
    l_topic_warnings_->setText(to_qstring(text));
    l_topic_warnings_->setVisible(count > 0);
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QStringLiteral(".")) {
        for (int i = 0; i < 4; ++i) {
            if (watched != e_ip_[i]) continue;
            // A dot moves on to the next field and never enters a field, the last one too.
            if (i < 3 && e_ip_[i + 1]->isEnabled() && e_ip_[i + 1]->isVisible()) {
                e_ip_[i + 1]->setFocus(Qt::TabFocusReason);
            }
            // Returning true swallows the dot; a dot typed in the fourth field, or before a field
            // that cannot take focus, is simply dropped.
            return true;
        }
    }
    return DialogFrame::eventFilter(watched, event);
}

std::string TFBoot::typed_address() const {
    std::string address;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) address += ".";
        address += to_utf8(e_ip_[i]->text());
    }
    return address;
}

QString TFBoot::updater_status() const { return l_updater_status_->text(); }

QString TFBoot::changes_line() const { return l_update_changes_->text(); }

void TFBoot::show_sent_comparison() {
    // changes_text_ is filled only when the images were sent before, and Btn_Show_Changes is
    // enabled only when it holds text; on an exception the line gives message 1517 and the reason,
    // and the button stays disabled.
    changes_text_.clear();
    std::string line;
    try {
        const SentComparison comparison = compare_with_sent_images(state_.Project_Folder);
        line = state_.messages.text(sent_comparison_line(comparison));
        if (!comparison.never_sent) changes_text_ = state_.messages.text(diff_review_text(comparison.diff));
    } catch (const std::exception& e) {
        // The update itself does not depend on the images last sent: say why there is no line.
        line = state_.msg(1517) + " " + state_.messages.text(message_of(e));
    }
    l_update_changes_->setText(to_qstring(line));
    btn_show_changes_->setEnabled(!changes_text_.empty());
}

void TFBoot::Btn_Show_ChangesClick() {
    if (changes_text_.empty()) return;
    // Only one changes window is kept: one shown earlier is deleted before the new one is built.
    delete changes_window_;
    auto* window = new QDialog(this);
    window->setObjectName(QStringLiteral("TFUpdateChanges"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(to_qstring(state_.msg(1505)));
    auto* text = new QPlainTextEdit(window);
    text->setObjectName(QStringLiteral("M_Changes"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(to_qstring(changes_text_));
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    window->resize(640, 420);
    changes_window_ = window;
    window->show();
}

QString TFBoot::topic_warnings() const { return l_topic_warnings_->isHidden() ? QString() : l_topic_warnings_->text(); }

void TFBoot::set_busy(bool busy) {
    busy_ = busy;
    // The address and choices stay as they were checked until the update has been handed off.
    p_ip_address_->setEnabled(!busy);
    p_options_->setEnabled(!busy);
    Btn_OK()->setEnabled(!busy);
    Btn_Cancel()->setEnabled(!busy);
}

void TFBoot::Send_Ping() {
    // ping_res holds kPingNoOutcome until check_finished copies in the new result.
    ping_res = kPingNoOutcome;
    // The worker owns its copies: the echo client, the address; the clock is only read there.
    auto echo = std::shared_ptr<EchoClient>(services_.make_echo_client());
    Clock* clock = services_.clock;
    // The address is worked out here on the dialog's thread; the worker only writes last_check_,
    // which check_finished reads once the thread has finished.
    check_thread_ = QThread::create([this, echo, clock, address = update_address(typed_address())] {
        last_check_ = tessera::Send_Ping(address, *echo, *clock);
    });
    // The queued connection makes check_finished run on the dialog's thread, after the worker's
    // finished signal.
    connect(check_thread_, &QThread::finished, this, &TFBoot::check_finished, Qt::QueuedConnection);
    check_thread_->start();
}

void TFBoot::Btn_UpdateClick() {
    // A second click while a check or update runs is ignored, and so is any click when Form_Type
    // is not 1.
    if (busy_ || Form_Type != 1) return;
    set_busy(true);
    // The check keeps the dialog locked for up to about 5 s: say why.
    l_updater_status_->setText(to_qstring(state_.messages.text(
        MessageRef{kCheckingDevice, {update_address(typed_address()), std::to_string(kPingCheckMs / 1000)}})));
    Send_Ping();
}

void TFBoot::check_finished() {
    // Waiting makes sure the thread has fully ended before it is deleted.
    check_thread_->wait();
    delete check_thread_;
    check_thread_ = nullptr;
    ping_res = last_check_.ping_res;
    l_updater_status_->clear();
    // An answered check keeps the dialog locked into run_updater; any other result unlocks it and
    // shows the failure in a warning or an error box, as its severity says.
    if (last_check_.answered) {
        run_updater();
        return;
    }
    set_busy(false);
    const CheckMessage message = failed_check_message(last_check_);
    const std::string text = state_.messages.text(message.text());
    if (message.severity == CheckMessage::Severity::Warning) {
        prompter_.warning(text);
    } else {
        prompter_.error(text);
    }
}

void TFBoot::run_updater() {
    const std::string address = update_address(typed_address());
    // A combo index that maps to no option falls back to FirmwareAndConfiguration.
    const UpdateOption option = update_option_from_index(cb_update_options_->currentIndex())
                                    .value_or(UpdateOption::FirmwareAndConfiguration);
    const bool read_back = cb_read_back_->isChecked();
    const bool prepared =
        gui::run_guarded(prompter_, state_.messages, [&] { prepare_update(state_, address, option, read_back); });
    if (!prepared) {  // the job file could not be written: already reported
        set_busy(false);
        return;
    }
    updater_run_ = start_updater(state_, *services_.clock, services_.updater_limit_ms);
    // A program that could not be started ends the wait at once, without a progress window.
    if (std::optional<LaunchOutcome> outcome = updater_run_->poll()) {
        updater_finished(*outcome);
        return;
    }
    // Input goes nowhere while the updater runs, and the windows keep painting.
    progress_ = std::make_unique<UpdaterProgress>(state_.messages, updater_run_->limit_ms(), this);
    progress_->show();
    updater_timer_->start();
}

void TFBoot::watch_updater() {
    // A tick that arrives after updater_finished has reset the run does nothing.
    if (!updater_run_) return;
    if (std::optional<LaunchOutcome> outcome = updater_run_->poll()) {
        updater_finished(*outcome);
        return;
    }
    // While the program runs, each tick passes the elapsed time to the progress window.
    if (progress_) progress_->set_elapsed(updater_run_->elapsed_ms());
}

void TFBoot::updater_finished(const LaunchOutcome& outcome) {
    updater_timer_->stop();
    // The limit is read before the run is reset, because the outcome's description needs it.
    const std::uint32_t limit = updater_run_->limit_ms();
    updater_run_.reset();
    progress_.reset();
    std::string line = state_.messages.text(describe_updater_outcome(outcome, limit));
    // A program that ended with a signal or a non-zero exit code counts as failed, and the tail of
    // its log is added when there is one.
    if (outcome.state == LaunchOutcome::State::Ended && (outcome.end.signal != 0 || outcome.end.exit_code != 0)) {
        // What the updater itself says about its failure, and where to read all of it.
        const MessageText tail = updater_log_tail(state_.Program_Folder);
        if (!tail.empty()) line += "\n" + state_.messages.text(tail);
    }
    l_updater_status_->setText(to_qstring(line));
    // Only an end with exit code 0 and no signal is a success.
    if (outcome.state == LaunchOutcome::State::Ended && outcome.end.signal == 0 && outcome.end.exit_code == 0) {
        // The device now runs these images: they are what the next update is compared with.
        gui::run_guarded(prompter_, state_.messages, [&] { keep_sent_images(state_.Project_Folder); });
        show_sent_comparison();
        emit update_succeeded();
    }
    // A program that never started is also shown in an error box, beyond the status line.
    if (outcome.state == LaunchOutcome::State::NotStarted) prompter_.error(line);
    // Input already on its way (a click on Btn_Update as the progress window went) still meets
    // the locked dialog: the lock ends after the events queued now.
    QTimer::singleShot(0, this, [this] { set_busy(false); });
}

void TFBoot::reject() {
    if (busy_) return;  // no closing in the middle of a check or an update
    DialogFrame::reject();
}

void TFBoot::closeEvent(QCloseEvent* event) {
    // Closing by the title bar is refused while busy, as reject refuses Cancel and Escape.
    if (busy_) {
        event->ignore();
        return;
    }
    DialogFrame::closeEvent(event);
}

void TFBoot::keyPressEvent(QKeyEvent* event) {
    // Return and Enter click the focused push button unless it is Btn_Update, and are always
    // consumed here, so they never reach the frame's own key handling; other keys and modifiers go
    // to the frame.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            auto* button = qobject_cast<QPushButton*>(focusWidget());
            if (button != nullptr && button != Btn_OK() && button->isEnabled()) button->click();
            event->accept();
            return;
        }
    }
    DialogFrame::keyPressEvent(event);
}

}  // namespace tessera
