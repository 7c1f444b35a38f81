#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "mqtt_topics/topic_csv.h"

class QCheckBox;
class QProgressDialog;
class QPushButton;
class QThread;
class QTimer;
class QWidget;

namespace tessera {

struct AppState;
class Prompter;
class TFMQTT_Set_Topic;

namespace gui {

class ImportErrorsWindow;

// Export CSV... and Import CSV... of the topic editor, for the table of the active page.
// Export writes what the grid holds now (up to the table's end); with the check box "Safe for
// spreadsheets" (CB_SafeForSpreadsheets) ticked, fields a spreadsheet would run as formulas get
// a ' in front. Import reads a CSV file, checks every row as OK does and lists every error in
// a window of its own (ImportErrorsWindow); only a file without errors replaces the grid,
// after a question when the grid holds data, as one step of undo. The
// file is read and checked on a worker thread with the editor locked meanwhile; when that takes
// longer than 200 ms a progress window (ImportProgress) shows until it is done. As every edit
// in the editor, an import is saved only by OK. The file dialogs start in the folder last used
// (the project's at first).
class TopicCsvActions final : public QObject {
    Q_OBJECT
public:
    // Asks for a file: save or open, with a caption, a starting path and a filter; an empty
    // text when the user cancels. Tests replace it.
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption,
                                              const QString& start, const QString& filter)>;

    TopicCsvActions(TFMQTT_Set_Topic& editor, AppState& state, Prompter& prompter);

    void set_file_chooser(FileChooser chooser) { choose_file_ = std::move(chooser); }

    // Reads and checks the file's bytes on the worker thread; tests replace it to hold the
    // worker while they look at the editor.
    using CsvReader = std::function<TopicCsvRead(std::string_view bytes, TopicTableKind kind)>;
    void set_csv_reader(CsvReader reader) { read_csv_ = std::move(reader); }

    ~TopicCsvActions() override;

    // The list of the last import's errors (made when first needed).
    ImportErrorsWindow& import_errors();

    // An import is being read on the worker thread.
    bool importing() const { return worker_ != nullptr; }

    void Set_Lang();
    void Btn_ExportCSVClick();
    void Btn_ImportCSVClick();

private:
    QString start_folder() const;
    QString file_filter() const;
    // Back on the user-interface thread with what the worker read.
    void finish_import(TopicTableKind kind, const QString& file, TopicCsvRead imported, std::string failure);

    TFMQTT_Set_Topic& editor_;
    AppState& state_;
    Prompter& prompter_;
    FileChooser choose_file_;
    QString last_folder_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QCheckBox* safe_for_spreadsheets_ = nullptr;
    CsvReader read_csv_;
    QThread* worker_ = nullptr;
    QTimer* progress_delay_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    ImportErrorsWindow* errors_window_ = nullptr;
};

}  // namespace gui
}  // namespace tessera
