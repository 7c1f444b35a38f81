#pragma once

#include <QDialog>

#include <cstddef>

#include "mqtt_topics/data_map.h"
#include "mqtt_topics/gui/data_area_bar.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace tessera {

class MessageTable;

namespace gui {

// The Data Map window of the topic editor: the input area (publish rows) and the output area
// (subscribe rows) as two bars, and the warnings (red) and notes below them. It shows what it
// is given; the editor gives it the map of its grids after every edit, without saving.
// "Fit Used Bytes" (Btn_FitUsedBytes) zooms both bars to the bytes their rows use, so that a
// field of a few bytes is wide enough to click and label; the wheel zooms each bar.
class DataMapWindow final : public QDialog {
    Q_OBJECT
public:
    // At most this many findings are listed; a last line tells how many more there are.
    static constexpr int kMaxListedFindings = 500;

    DataMapWindow(const MessageTable& messages, QWidget* parent = nullptr);

    void Set_Lang();
    void show_map(const DataMap& map);
    void fit_used_bytes();

    DataAreaBar& bar(TopicTableKind kind) const { return kind == TopicTableKind::Publish ? *input_ : *output_; }
    QListWidget& findings() const { return *findings_; }

signals:
    // A segment or a finding was clicked: the editor selects that row of that table.
    void row_clicked(TopicTableKind kind, std::size_t row);

private:
    void update_titles();
    void finding_activated(QListWidgetItem* item);

    const MessageTable& messages_;
    DataMap map_;
    QLabel* input_title_ = nullptr;
    QLabel* output_title_ = nullptr;
    DataAreaBar* input_ = nullptr;
    DataAreaBar* output_ = nullptr;
    QLabel* findings_title_ = nullptr;
    QListWidget* findings_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* fit_ = nullptr;  // Btn_FitUsedBytes
};

}  // namespace gui
}  // namespace tessera
