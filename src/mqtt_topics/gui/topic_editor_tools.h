#pragma once

#include <QObject>

#include "mqtt_topics/data_map.h"

class QPushButton;

namespace tessera {

struct AppState;
class Prompter;
class TFMQTT_Set_Topic;

namespace gui {

class DataMapWindow;
class TopicCsvActions;

// What the topic editor offers beyond its own row buttons: the Data Map window (button
// Btn_DataMap), Export CSV... and Import CSV... (Btn_ExportCSV, Btn_ImportCSV), at the right
// end of its button panel. The map follows the grids
// as they are edited, without saving; a click on a row's segment selects that row in its grid.
// While the tables have warnings, the panel says how many ("3 warnings — Data Map",
// Btn_MapWarnings), and a click on that line opens the map.
class TopicEditorTools final : public QObject {
    Q_OBJECT
public:
    TopicEditorTools(TFMQTT_Set_Topic& editor, AppState& state, Prompter& prompter);

    void Set_Lang();
    void Btn_DataMapClick();

    DataMapWindow& data_map() const { return *map_window_; }
    QPushButton& warnings_line() const { return *warnings_button_; }
    TopicCsvActions& csv() const { return *csv_; }

private:
    void place_map_window();
    void schedule_map_update();
    void update_map();
    void update_warning_count();
    void show_warning_count();
    void select_row(TopicTableKind kind, std::size_t row);

    TFMQTT_Set_Topic& editor_;
    AppState& state_;
    Prompter& prompter_;
    QPushButton* map_button_ = nullptr;
    QPushButton* warnings_button_ = nullptr;
    std::size_t warning_count_ = 0;
    DataMapWindow* map_window_ = nullptr;
    TopicCsvActions* csv_ = nullptr;
    ExchangedBytes exchanged_;
    bool update_pending_ = false;
    bool count_pending_ = false;
};

}  // namespace gui
}  // namespace tessera
