/*
 * Turns an existing dialog button into the Watch button. A click runs Btn_WatchClick inside
 * run_guarded, which takes fresh input from source_ and starts the TFWatch window with it. Each
 * Show event of the dialog reassigns the texts and, when asked, hides the button; the dialog's
 * finished signal stops the watch and hides its window.
 */
#include "broker/gui/watch_button.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>

#include "app/app_state.h"
#include "broker/watch_report.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

// The button is this object's Qt parent, so the object lives as long as the button does.
WatchButton::WatchButton(QPushButton& button, QDialog& dialog, AppState& state, Prompter& prompter,
                         Source source, int hint_index)
    : QObject(&button), button_(button), state_(state), prompter_(prompter), source_(std::move(source)),
      hint_index_(hint_index), window_(new TFWatch(state, prompter, &dialog)) {
    button_.setAutoDefault(false);
    connect(&button_, &QPushButton::clicked, this,
            [this] { gui::run_guarded(prompter_, state_.messages, [this] { Btn_WatchClick(); }); });
    // Closing the dialog ends the watch.
    connect(&dialog, &QDialog::finished, window_, [this] {
        window_->stop_watch();
        window_->hide();
    });
    dialog.installEventFilter(this);
    Set_Lang();
}

void WatchButton::Set_Lang() {
    button_.setText(gui::caption_text(state_.msg(broker::watch_msg::kWatch)));
    button_.setToolTip(gui::to_qstring(state_.msg(hint_index_)));
    button_.setAccessibleName(gui::to_qstring(state_.msg(broker::watch_msg::kWatch)));
    button_.setAccessibleDescription(gui::to_qstring(state_.msg(hint_index_)));
    window_->Set_Lang();
}

bool WatchButton::eventFilter(QObject* watched, QEvent* event) {
    // The language may have changed while the dialog was hidden.
    if (event->type() == QEvent::Show) {
        Set_Lang();
        // Hidden after the texts are set; the owner shows the button again when a watch fits.
        if (hidden_at_showing_) button_.hide();
    }
    return QObject::eventFilter(watched, event);
}

void WatchButton::Btn_WatchClick() {
    // source_ is called at the click, so the watch uses what is current at that moment, not what
    // was there when the dialog opened.
    const WatchInput input = source_();
    window_->start_watch(input.settings, input.tables);
}

}  // namespace tessera
