#pragma once

#include <QObject>

#include <functional>

#include "broker/gui/watch_window.h"
#include "mqtt_topics/topic_table.h"
#include "pargen/pargen_settings.h"

class QDialog;
class QPushButton;

namespace tessera {

// What a watch is started with: the broker settings and the topic tables to watch.
struct WatchInput {
    TParGenSettings settings;
    TopicTables tables;
};

// Makes a dialog's button (placed by its owner) the "Watch" button: a click starts the watch
// window, a child of the dialog so that it stays usable beside it, with what `source` gives at
// that moment (the tables on screen, or the files as saved). The button's caption and hint
// (`hint_index`) follow the message table each time the dialog is shown. Closing the dialog
// ends the watch and closes its window.
class WatchButton final : public QObject {
    Q_OBJECT
public:
    using Source = std::function<WatchInput()>;

    WatchButton(QPushButton& button, QDialog& dialog, AppState& state, Prompter& prompter, Source source,
                int hint_index);

    void Set_Lang();
    QPushButton& button() const { return button_; }
    TFWatch& window() const { return *window_; }
    // Hides the button each time the dialog is shown (the owner shows it when a watch makes
    // sense, e.g. after a successful update).
    void set_hidden_at_showing(bool hidden) { hidden_at_showing_ = hidden; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Btn_WatchClick();

    QPushButton& button_;
    AppState& state_;
    Prompter& prompter_;
    Source source_;
    int hint_index_;
    bool hidden_at_showing_ = false;
    TFWatch* window_;
};

}  // namespace tessera
