#pragma once

#include <QDialog>
#include <QString>

#include <cstddef>

#include "mqtt_topics/topic_csv.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessera {

class MessageTable;

namespace gui {

// The errors of a CSV import that changed nothing (ImportErrors): the heading names the file,
// then a scrolling list (LB_ImportErrors) with one line per problem, every failing check of
// every row, each "line N (row R), column C: ..."; a click on a line (or Enter on it) asks
// the editor to make that row and column of the grid current (cell_chosen). The window stays
// beside the editor until closed (Btn_Close), and never grows past the screen: a long list
// scrolls, so its button stays reachable on a laptop.
class ImportErrorsWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ImportErrorsWindow(const MessageTable& messages, QWidget* parent = nullptr);

    void Set_Lang();
    void show_errors(TopicTableKind kind, const QString& file_name, const TopicCsvRead& read);

    QListWidget& list() const { return *list_; }

signals:
    void cell_chosen(tessera::TopicTableKind kind, std::size_t row, std::size_t column);

private:
    void choose(QListWidgetItem* item);
    void fit_to_screen();

    const MessageTable& messages_;
    TopicTableKind kind_ = TopicTableKind::Publish;
    QString file_name_;
    QLabel* heading_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace gui
}  // namespace tessera
