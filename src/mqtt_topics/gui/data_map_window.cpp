/*
 * A non-modal dialog that shows a DataMap. Two DataAreaBar widgets show the publish and subscribe
 * areas, each under a title with its exchanged byte count, above one list of findings from both
 * areas. show_map stores the map and passes it to the bars, titles and list. Set_Lang rereads
 * every caption and then calls show_map on the stored map, so the findings are rebuilt in the new
 * language. Clicks on a bar segment and on a finding both come out as one row_clicked signal
 * carrying the table kind and row.
 */
#include "mqtt_topics/gui/data_map_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "lang/message_table.h"
#include "messages/message_fill_in.h"
#include "widgets/qt_text.h"

namespace tessera::gui {

DataMapWindow::DataMapWindow(const MessageTable& messages, QWidget* parent)
    : QDialog(parent), messages_(messages) {
    setObjectName("TFData_Map");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    input_title_ = new QLabel(this);
    input_title_->setObjectName("L_Map_Input");
    input_ = new DataAreaBar(messages, this);
    input_->setObjectName("P_Map_Input");
    output_title_ = new QLabel(this);
    output_title_->setObjectName("L_Map_Output");
    output_ = new DataAreaBar(messages, this);
    output_->setObjectName("P_Map_Output");
    findings_title_ = new QLabel(this);
    findings_title_->setObjectName("L_Map_Findings");
    findings_ = new QListWidget(this);
    findings_->setObjectName("LB_Map_Findings");
    findings_->setUniformItemSizes(true);
    close_ = new QPushButton(this);
    close_->setObjectName("Btn_Close");
    // With auto default off, Enter in the dialog does not press Close or Fit.
    close_->setAutoDefault(false);
    fit_ = new QPushButton(this);
    fit_->setObjectName("Btn_FitUsedBytes");
    fit_->setAutoDefault(false);

    layout->addWidget(input_title_);
    layout->addWidget(input_);
    layout->addWidget(output_title_);
    layout->addWidget(output_);
    layout->addWidget(findings_title_);
    // Stretch factor 1 gives the extra height to the list, since the bars have fixed heights.
    layout->addWidget(findings_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fit_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);

    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(fit_, &QPushButton::clicked, this, &DataMapWindow::fit_used_bytes);
    // The input bar reports publish rows and the output bar subscribe rows.
    connect(input_, &DataAreaBar::row_clicked, this,
            [this](std::size_t row) { emit row_clicked(TopicTableKind::Publish, row); });
    connect(output_, &DataAreaBar::row_clicked, this,
            [this](std::size_t row) { emit row_clicked(TopicTableKind::Subscribe, row); });
    connect(findings_, &QListWidget::itemActivated, this, &DataMapWindow::finding_activated);
    // Activation and a single click lead to the same handler, so one click is enough to jump to a
    // row.
    connect(findings_, &QListWidget::itemClicked, this, &DataMapWindow::finding_activated);
    resize(960, 420);
    // Calling Set_Lang here also shows the default map_, so bars and list are filled before the
    // first show_map.
    Set_Lang();
}

void DataMapWindow::Set_Lang() {
    setWindowTitle(to_qstring(messages_[data_map_message::kTitle]));
    findings_title_->setText(to_qstring(messages_[data_map_message::kWarningsTitle]));
    findings_->setAccessibleName(to_qstring(messages_[data_map_message::kWarningsTitle]));
    close_->setText(caption_text(messages_[data_map_message::kClose]));
    close_->setToolTip(to_qstring(messages_[data_map_message::kCloseHint]));
    fit_->setText(caption_text(messages_[data_map_message::kFitUsedBytes]));
    fit_->setToolTip(to_qstring(messages_[data_map_message::kFitUsedBytesHint]));
    // Redrawing from the stored copy rebuilds the titles and findings with the new texts.
    show_map(map_);
}

void DataMapWindow::fit_used_bytes() {
    input_->fit_used_bytes();
    output_->fit_used_bytes();
}

void DataMapWindow::update_titles() {
    const auto title = [this](int caption, const AreaMap& area) {
        return to_qstring(
            messages_[caption] + "  \xE2\x80\x94  " +
            fill_in_message(messages_[data_map_message::kExchanged], {std::to_string(area.exchanged)}));
    };
    input_title_->setText(title(data_map_message::kInputArea, map_.publish));
    output_title_->setText(title(data_map_message::kOutputArea, map_.subscribe));
}

void DataMapWindow::show_map(const DataMap& map) {
    map_ = map;
    input_->set_area(map_.publish);
    output_->set_area(map_.subscribe);
    update_titles();

    // Updates stay off while the list is rebuilt, so it does not repaint for each item.
    findings_->setUpdatesEnabled(false);
    findings_->clear();
    int listed = 0;
    std::size_t left_out = 0;
    std::vector<std::pair<TopicTableKind, MapFinding>> notes;
    const auto add = [&](TopicTableKind kind, const MapFinding& f) {
        // Once kMaxListedFindings lines are listed, further findings are only counted and reported
        // in one closing line.
        if (listed == kMaxListedFindings) {
            ++left_out;
            return;
        }
        auto* item = new QListWidgetItem(to_qstring(messages_.text(f.text)), findings_);
        // The kind and row kept in user roles let finding_activated send row_clicked.
        item->setData(Qt::UserRole, static_cast<int>(kind));
        item->setData(Qt::UserRole + 1, QVariant::fromValue<qulonglong>(f.row));
        if (f.warning) item->setForeground(kWarningColour);
        ++listed;
    };
    // Warnings of both tables first, then the notes.
    for (const TopicTableKind kind : {TopicTableKind::Publish, TopicTableKind::Subscribe}) {
        for (MapFinding& f : area_map_findings(map_.area(kind))) {
            if (f.warning)
                add(kind, f);
            else
                notes.emplace_back(kind, std::move(f));
        }
    }
    for (const auto& [kind, f] : notes) add(kind, f);
    if (left_out > 0) {
        // This summary line holds no kind, so finding_activated ignores it.
        new QListWidgetItem(to_qstring(fill_in_message(messages_[data_map_message::kMoreFindings],
                                                       {std::to_string(left_out)})),
                            findings_);
    }
    // When nothing is listed, one line says so. Like the summary, it holds no kind.
    if (listed == 0) new QListWidgetItem(to_qstring(messages_[data_map_message::kNoFindings]), findings_);
    findings_->setUpdatesEnabled(true);
}

void DataMapWindow::finding_activated(QListWidgetItem* item) {
    const QVariant kind = item->data(Qt::UserRole);
    // Lines without a kind, the summary and the empty notice, do nothing when clicked.
    if (!kind.isValid()) return;
    emit row_clicked(static_cast<TopicTableKind>(kind.toInt()),
                     static_cast<std::size_t>(item->data(Qt::UserRole + 1).toULongLong()));
}

}  // namespace tessera::gui
