#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace tessera {

struct AppState;
class Prompter;
class TFMQTT_Set_Topic;

namespace gui {

// Export CSV... and Import CSV... of the topic editor, for the table of the active page.
// Export writes what the grid holds now (up to the table's end). Import reads a CSV file,
// checks every row as OK does and lists every error; only a file without errors replaces the
// grid, after a question when the grid holds data. As every edit in the editor, an import is
// saved only by OK. The file dialogs start in the folder last used (the project's at first).
class TopicCsvActions final : public QObject {
    Q_OBJECT
public:
    // Asks for a file: save or open, with a caption, a starting path and a filter; an empty
    // text when the user cancels. Tests replace it.
    using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& caption,
                                              const QString& start, const QString& filter)>;

    TopicCsvActions(TFMQTT_Set_Topic& editor, AppState& state, Prompter& prompter);

    void set_file_chooser(FileChooser chooser) { choose_file_ = std::move(chooser); }

    void Set_Lang();
    void Btn_ExportCSVClick();
    void Btn_ImportCSVClick();

private:
    QString start_folder() const;
    QString file_filter() const;

    TFMQTT_Set_Topic& editor_;
    AppState& state_;
    Prompter& prompter_;
    FileChooser choose_file_;
    QString last_folder_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
};

}  // namespace gui
}  // namespace tessera
