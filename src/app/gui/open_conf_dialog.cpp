/*
 * Lists the project folders in a single-selection list and tracks the chosen name in name_conf_.
 * FormShow reloads sl_ from Projects_Folder on each showing and fills the list with its signals
 * blocked. It then selects the active project's row, or else row 0. List rows and sl_ indices
 * match one to one, so a row number picks the name straight from sl_. Later row changes, by mouse
 * or keys, update name_conf_ through ListBox1Click.
 */
#include "app/gui/open_conf_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/project_store.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::to_qstring;

TFOpenConf::TFOpenConf(AppState& state, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state) {
    setObjectName(QStringLiteral("TFOpenConf"));
    label1_ = new QLabel(content());
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setTextFormat(Qt::PlainText);
    list_box1_ = new QListWidget(content());
    list_box1_->setObjectName(QStringLiteral("ListBox1"));
    list_box1_->setSelectionMode(QAbstractItemView::SingleSelection);
    label1_->setBuddy(list_box1_);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 6, 16, 6);
    layout->addWidget(label1_);
    layout->addWidget(list_box1_, 1);

    setTabOrder(list_box1_, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());

    // currentRowChanged fires for keyboard moves as well as clicks, so arrowing through the list
    // also changes Name_Conf.
    connect(list_box1_, &QListWidget::currentRowChanged, this, &TFOpenConf::ListBox1Click);

    set_client_size(kClientWidth, kClientHeight, false);
    Set_Lang();
}

void TFOpenConf::Set_Lang() {
    set_frame_texts(state_.msg(200), state_.msg(201), state_.msg(203), state_.msg(206),
                    state_.msg(204), state_.msg(207), state_.msg(1204));
    label1_->setText(to_qstring(state_.msg(202)));
    list_box1_->setToolTip(to_qstring(state_.msg(205)));
}

void TFOpenConf::FormShow() {
    sl_ = Load_Existing_Configuration(state_.Projects_Folder);

    {
        const QSignalBlocker quiet(list_box1_);  // filling the list is not a choice
        list_box1_->clear();
        for (const std::string& name : sl_) list_box1_->addItem(to_qstring(name));
    }

    // A negative result means the active project's name is not in sl_, and the first name is
    // chosen instead.
    const int found = Search_Open_Conf(sl_, current_project_name(state_));
    if (found >= 0) {
        list_box1_->setCurrentRow(found);
    } else if (!sl_.empty()) {
        list_box1_->setCurrentRow(0);
    }
    // With an empty list Name_Conf keeps the choice of an earlier showing.
    if (list_box1_->currentRow() >= 0) name_conf_ = sl_[static_cast<std::size_t>(list_box1_->currentRow())];
    list_box1_->setFocus();
}

void TFOpenConf::ListBox1Click(int row) {
    // The row is checked because Qt reports -1 when the list loses its current item, and the row
    // must also lie inside sl_.
    if (row >= 0 && static_cast<std::size_t>(row) < sl_.size()) {
        name_conf_ = sl_[static_cast<std::size_t>(row)];
    }
}

}  // namespace tessera
