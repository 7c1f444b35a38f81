#pragma once

#include <QDialog>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "broker/watch_session.h"
#include "mqtt_topics/topic_table.h"
#include "pargen/pargen_settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tessera {

struct AppState;
class Prompter;

namespace gui {
class ExactTextEdit;
class WatchTextModel;
}  // namespace gui

// The live watch window (TFWatch): watches the converter on its broker with the settings and
// topic tables its owner hands it and shows one line per row (ASG_Watch) with what arrived and
// the verdicts, and the topics no row names (ASG_Unmatched). The network runs on the
// session's own thread; a timer reads the session's table at most ten times a second and
// redraws only when it changed. Pause, Clear, Export (the table as CSV and the log of every
// message beside it) and, for a subscribe row without wildcards, Send Test Value after a
// confirmation. Non-modal: the owner stays usable. Closing the window ends the watch.
class TFWatch final : public QDialog {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRefreshInterval{100};

    using FileChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start,
                                              const QString& filter)>;

    TFWatch(AppState& state, Prompter& prompter, QWidget* parent);
    ~TFWatch() override;

    void Set_Lang();

    // Shows the window and starts watching (a running watch is ended first).
    void start_watch(const TParGenSettings& settings, const TopicTables& tables,
                     broker::WatchOptions options = {});
    // Ends the watch; the window keeps what it shows.
    void stop_watch();
    bool watching() const { return session_ != nullptr; }
    broker::WatchSession* session() const { return session_.get(); }

    // The timer's work: the status line and controls, and the tables when the watch changed.
    void refresh();
    // How many times the tables were redrawn since the window was made (a seam for tests).
    std::uint64_t table_refreshes() const { return table_refreshes_; }

    void Btn_PauseClick();
    void Btn_ClearClick();
    void Btn_ExportClick();
    void Btn_Send_Test_ValueClick();

    void set_file_chooser(FileChooser chooser) { choose_file_ = std::move(chooser); }

signals:
    // A watch was started in this window (so another window can end its own: both would use
    // the same client ID).
    void watch_started();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    const broker::WatchRow* selected_row() const;
    std::optional<std::size_t> selected_index() const;
    void selection_changed();
    void update_controls();
    void set_hint(QWidget* widget, int hint_index, const std::string& accessible_name);

    AppState& state_;
    Prompter& prompter_;
    FileChooser choose_file_;
    std::unique_ptr<broker::WatchSession> session_;
    std::vector<broker::WatchRow> rows_;
    std::string server_;
    std::string port_;
    std::uint64_t shown_revision_ = 0;
    bool redraw_ = true;
    bool fitting_ = false;  // the window sets column widths, not the user
    bool auto_fit_rows_ = true;
    bool auto_fit_unmatched_ = true;
    std::uint64_t table_refreshes_ = 0;
    QString last_folder_;

    QTimer* timer_ = nullptr;
    gui::WatchTextModel* rows_model_ = nullptr;
    gui::WatchTextModel* unmatched_model_ = nullptr;
    QTableView* asg_watch_ = nullptr;
    QTableView* asg_unmatched_ = nullptr;
    QLabel* l_unmatched_ = nullptr;
    QLabel* l_test_value_ = nullptr;
    QLineEdit* e_test_value_ = nullptr;
    QLabel* l_test_payload_ = nullptr;
    gui::ExactTextEdit* e_test_payload_ = nullptr;
    QPushButton* btn_send_ = nullptr;
    QLabel* l_test_value_status_ = nullptr;
    QLabel* l_status_ = nullptr;
    QLabel* l_export_ = nullptr;
    QPushButton* btn_pause_ = nullptr;
    QPushButton* btn_clear_ = nullptr;
    QPushButton* btn_export_ = nullptr;
    QPushButton* btn_close_ = nullptr;
};

}  // namespace tessera
