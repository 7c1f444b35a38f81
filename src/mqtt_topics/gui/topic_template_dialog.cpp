/*
 * Edits a topic template as plain text: an editor above a keyword legend, split vertically. The
 * caller runs Edit_Template, which loads the text, shows the dialog modally and returns the text
 * on OK or nullopt on Cancel; FormShow sets titles and builds the legend, Set_Lang the frame texts
 * and headers.
 */
#include "mqtt_topics/gui/topic_template_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::to_qstring;
using gui::to_utf8;

namespace {

// A keyword shown in the legend and the message number of its description.
struct Keyword {
    const char* keyword;
    int description;
};

constexpr Keyword kKeywords[] = {
    {"$TIME$", 1747},
    {"$VALUE$", 1748},
    {"$DESC$", 1749},
};

}  // namespace

TFTopicTemplate::TFTopicTemplate(AppState& state, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state) {
    setObjectName(QStringLiteral("TFTopicTemplate"));

    auto* panel1 = new QWidget;
    panel1->setObjectName(QStringLiteral("Panel1"));
    editor_ = new QPlainTextEdit(panel1);
    editor_->setObjectName(QStringLiteral("RE_TopicTemplate"));
    editor_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor_->setTabChangesFocus(true);
    auto* panel1_layout = new QVBoxLayout(panel1);
    panel1_layout->setContentsMargins(4, 4, 4, 4);
    panel1_layout->addWidget(editor_);

    auto* legend = new QWidget;
    legend->setObjectName(QStringLiteral("P_Legend"));
    l_list_keywords_ = new QLabel(legend);
    l_list_keywords_->setObjectName(QStringLiteral("L_List_Keywords"));
    l_list_keywords_->setTextFormat(Qt::PlainText);
    // Starts with no rows; build_legend sets them when the dialog shows.
    keywords_ = new QTableWidget(0, 2, legend);
    keywords_->setObjectName(QStringLiteral("ASG_Keywords"));
    keywords_->verticalHeader()->hide();  // no fixed column
    keywords_->verticalHeader()->setDefaultSectionSize(20);
    keywords_->setColumnWidth(0, 200);
    keywords_->setColumnWidth(1, 380);
    keywords_->horizontalHeader()->setStretchLastSection(true);
    // A legend, not a table to work through: Tab and Shift+Tab go on to the next control.
    keywords_->setTabKeyNavigation(false);
    auto* legend_layout = new QVBoxLayout(legend);
    legend_layout->setContentsMargins(4, 2, 4, 2);
    legend_layout->setSpacing(2);
    legend_layout->addWidget(l_list_keywords_);
    legend_layout->addWidget(keywords_, 1);

    splitter_ = new QSplitter(Qt::Vertical, content());
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    // Neither part can be dragged shut.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(panel1);
    splitter_->addWidget(legend);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The editor gets the height left after title, button panel and legend; stretch factors give
    // it any extra height too.
    const int editor_height = kClientHeight - kTitleHeight - kButtonPanelHeight - kLegendHeight;
    splitter_->setSizes({editor_height, kLegendHeight});
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    // Tab order: editor, legend, OK, Cancel.
    setTabOrder(editor_, keywords_);
    setTabOrder(keywords_, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
    // Enter in the editor starts a new line; a button confirms or cancels when it has the
    // focus (Return or Space), never while the text has it.
    Btn_OK()->setDefault(false);
    Btn_OK()->setAutoDefault(true);
    Btn_Cancel()->setAutoDefault(true);

    set_client_size(kClientWidth, kClientHeight, false);
    Set_Lang();
}

void TFTopicTemplate::Set_Lang() {
    set_frame_texts(state_.msg(1700), state_.msg(1702), state_.msg(1707), {}, state_.msg(1708), {}, state_.msg(1204));
    l_list_keywords_->setText(to_qstring(state_.msg(1704)));
    keywords_->setAccessibleName(to_qstring(state_.msg(1704)));
    editor_->setAccessibleName(to_qstring(state_.msg(1701)));
    keywords_->setHorizontalHeaderLabels({to_qstring(state_.msg(1705)), to_qstring(state_.msg(1706))});
}

void TFTopicTemplate::build_legend() {
    // Cleared and resized each time FormShow runs, so reopening never stacks rows; the count is
    // always the number of keywords.
    keywords_->clearContents();
    keywords_->setRowCount(static_cast<int>(std::size(kKeywords)));
    int row = 0;
    for (const Keyword& k : kKeywords) {
        auto* keyword = new QTableWidgetItem(QString::fromLatin1(k.keyword));
        auto* description = new QTableWidgetItem(to_qstring(state_.msg(k.description)));
        // Descriptions are read-only.
        description->setFlags(description->flags() & ~Qt::ItemIsEditable);
        keywords_->setItem(row, 0, keyword);
        keywords_->setItem(row, 1, description);
        ++row;
    }
}

void TFTopicTemplate::FormShow() {
    setWindowTitle(to_qstring(state_.msg(1701)));
    L_SW_Desc()->setText(to_qstring(state_.msg(1703)));
    L_SW_Code()->setText(to_qstring(state_.SW_Code));
    build_legend();
    // Focus only when the editor can take it.
    if (editor_->isEnabled() && editor_->isVisible()) editor_->setFocus(Qt::OtherFocusReason);
}

std::optional<std::string> TFTopicTemplate::Edit_Template(const std::string& text) {
    editor_->clear();
    editor_->setPlainText(to_qstring(text));
    // Reset after loading so only the user's changes count as modified.
    editor_->document()->setModified(false);
    editor_->moveCursor(QTextCursor::End);
    if (exec() != QDialog::Accepted) return std::nullopt;
    // Unchanged text returns as given, line endings included.
    if (!editor_->document()->isModified()) return text;
    QString edited = editor_->toPlainText();
    // Every break becomes CR LF: "a\nb" gives "a\r\nb"; removing CR first keeps an existing CR LF
    // from doubling.
    edited.remove(QLatin1Char('\r'));
    edited.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return to_utf8(edited);
}

}  // namespace tessera
