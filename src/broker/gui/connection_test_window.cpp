/*
 * Runs the MQTT connection test on a worker thread and shows its step report in this window.
 * start_test copies the owner's settings and the options, and the worker writes the result of
 * run_connection_test into a report shared with the finished handler, which runs on the window's
 * thread and hands it to show_report. cancel_test sets the atomic flag the test checks at its
 * waits, advances the generation so a late finished signal is ignored, and blocks until the worker
 * has ended. The destructor, closeEvent and reject all go through cancel_test. update_buttons
 * keeps "Test again" and the check box disabled while worker_ is set.
 */
#include "broker/gui/connection_test_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

#include "app/app_state.h"
#include "broker/report_text.h"
#include "common/prompter.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::caption_text;
using gui::to_qstring;
namespace msg = broker::msg;

TFBrokerTest::TFBrokerTest(AppState& state, Prompter& prompter, SettingsSource settings, QWidget* parent)
    : QDialog(parent), state_(state), prompter_(prompter), settings_(std::move(settings)) {
    setObjectName(QStringLiteral("TFBrokerTest"));
    setModal(false);
    setSizeGripEnabled(true);

    exact_id_ = new QCheckBox(this);
    exact_id_->setObjectName(QStringLiteral("CB_Exact_Client_ID"));
    report_view_ = new QPlainTextEdit(this);
    report_view_->setObjectName(QStringLiteral("M_Report"));
    report_view_->setReadOnly(true);
    report_view_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    report_view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("L_Status"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    test_again_ = new QPushButton(this);
    test_again_->setObjectName(QStringLiteral("Btn_Test_Again"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("Btn_Close"));
    // Close is the default button, so Enter closes the window rather than starting another test.
    close_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(test_again_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(exact_id_);
    layout->addWidget(report_view_, 1);
    layout->addLayout(buttons);

    connect(exact_id_, &QCheckBox::clicked, this, &TFBrokerTest::CB_Exact_Client_IDClick);
    connect(test_again_, &QPushButton::clicked, this, &TFBrokerTest::start_test);
    connect(close_, &QPushButton::clicked, this, &TFBrokerTest::reject);

    // Wide enough for most report lines; longer details wrap.
    const QFontMetrics metrics(report_view_->font());
    // The size is 120 widths of 'x' by 20 lines in the report's fixed font; with an 8 px 'x' and
    // 16 px lines that is 960 by 320 px.
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * 120, metrics.lineSpacing() * 20);
    Set_Lang();
    update_buttons();
}

// The worker holds a pointer to cancel_, a member of this window, so the window must not go away
// before the thread has ended; cancel_test waits for it.
TFBrokerTest::~TFBrokerTest() { cancel_test(); }

void TFBrokerTest::Set_Lang() {
    setWindowTitle(to_qstring(state_.msg(msg::kReportTitle)));
    report_view_->setAccessibleName(to_qstring(state_.msg(msg::kReportTitle)));
    exact_id_->setText(caption_text(state_.msg(msg::kExactClientId)));
    test_again_->setText(caption_text(state_.msg(msg::kTestAgain)));
    close_->setText(caption_text(state_.msg(msg::kClose)));
    // Until a test has shown its report, steps is empty and the view is left alone; after that the
    // report is redrawn in the new language.
    if (!report_.steps.empty())
        report_view_->setPlainText(to_qstring(broker::report_text(report_, state_.messages.show())));
}

void TFBrokerTest::CB_Exact_Client_IDClick(bool checked) {
    // Unticking needs no confirmation; only ticking asks.
    if (!checked) return;
    // Ticking it asks first: the broker drops a device connected with the same ID.
    if (!prompter_.question_default_no(state_.msg(msg::kExactClientIdWarning))) {
        // The blocker keeps the check box from emitting signals while it is unticked from code
        // after the user says No.
        const QSignalBlocker block(exact_id_);
        exact_id_->setChecked(false);
    }
}

void TFBrokerTest::start_test() {
    // Only one test runs at a time; a click while worker_ is set is ignored.
    if (worker_ != nullptr) return;
    broker::ConnectionTestOptions options;
    options.timeout = timeout_;
    options.exact_client_id = exact_id_->isChecked();
    options.cancel = &cancel_;
    // Reset before the worker starts, so a cancel left over from an earlier test does not stop
    // this one at once.
    cancel_ = false;
    // The settings are read now, on this thread, and copied into the worker's lambda, so edits
    // made in the dialog during the test don't reach it.
    const TParGenSettings settings = settings_();
    // Both the worker's lambda and the finished handler hold the report, so it lives until
    // whichever of them is the last to let it go.
    auto result = std::make_shared<broker::ConnectionReport>();
    worker_ = QThread::create([settings, options, result] { *result = broker::run_connection_test(settings, options); });
    worker_->setObjectName(QStringLiteral("ConnectionTest"));
    // The report is applied on this window's thread once the worker has ended. A test that
    // was cancelled meanwhile has been cleaned up already; its report is dropped.
    const unsigned generation = ++generation_;
    // With this window as context, the handler runs on the window's thread even though finished is
    // emitted by the worker thread.
    connect(worker_, &QThread::finished, this, [this, result, generation] {
        // A cancelled test has advanced generation_ and cleared worker_: a test started as
        // generation 3 and cancelled leaves generation_ at 4, so its queued finished signal
        // returns here.
        if (generation != generation_ || worker_ == nullptr) return;
        QThread* done = worker_;
        worker_ = nullptr;
        // finished is emitted while the thread is still ending; wait makes sure it has returned
        // before the QThread is deleted.
        done->wait();
        delete done;
        show_report(*result);
    });
    // The previous report disappears from the view while the new test runs; report_ itself keeps
    // it until show_report.
    report_view_->clear();
    status_->setText(to_qstring(state_.msg(msg::kTesting)));
    worker_->start();
    // Disables "Test again" and the check box, now that worker_ is set.
    update_buttons();
}

void TFBrokerTest::cancel_test() {
    if (worker_ == nullptr) return;
    cancel_ = true;
    // Any finished signal already queued for this test now fails the generation check.
    ++generation_;
    QThread* running = worker_;
    worker_ = nullptr;
    // Disconnecting from this window means no further finished signal of this thread reaches the
    // handler.
    running->disconnect(this);
    // Blocks this thread until the test sees the cancel flag at its next wait and returns.
    running->wait();
    delete running;
    // The status line is cleared; the report view and report_ are left as they are.
    status_->clear();
    update_buttons();
}

void TFBrokerTest::use_test_client_id() {
    // Signals are blocked, so no warning is asked for when the box is unticked from code.
    const QSignalBlocker block(exact_id_);
    exact_id_->setChecked(false);
}

void TFBrokerTest::show_report(const broker::ConnectionReport& report) {
    // Kept so that Set_Lang can redraw it and last_report can return it.
    report_ = report;
    report_view_->setPlainText(to_qstring(broker::report_text(report_, state_.messages.show())));
    // A failed step wins; a run where the broker accepted shows "connected"; anything else leaves
    // the status line empty.
    if (const broker::StepResult* failed = report_.failure()) {
        status_->setText(
            to_qstring(state_.messages.text(broker::step_title(failed->step)) + ": " + failed->detail));
    } else if (report_.connected()) {
        status_->setText(to_qstring(state_.msg(msg::kConnected)));
    } else {
        status_->clear();
    }
    update_buttons();
    // Emitted only after the report and status are on screen.
    emit finished_test();
}

void TFBrokerTest::update_buttons() {
    test_again_->setEnabled(worker_ == nullptr);
    exact_id_->setEnabled(worker_ == nullptr);
}

void TFBrokerTest::closeEvent(QCloseEvent* event) {
    // Closing from the title bar ends a running test before the window goes.
    cancel_test();
    QDialog::closeEvent(event);
}

void TFBrokerTest::reject() {
    // Close and Escape go through reject, which also ends a running test first.
    cancel_test();
    QDialog::reject();
}

}  // namespace tessera
