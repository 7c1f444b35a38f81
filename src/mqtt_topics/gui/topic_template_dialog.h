#pragma once

#include <optional>
#include <string>

#include "widgets/dialog_frame.h"

class QLabel;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QWidget;

namespace tessera {

struct AppState;

// The template dialog: one template text in a roomy multi-line editor (RE_TopicTemplate,
// word wrap, no length limit), a splitter (Splitter1), and below it the legend of the keywords
// a template may hold (P_Legend with L_List_Keywords and ASG_Keywords). The keyword cells can
// be selected and copied; the descriptions are read-only; the legend is rebuilt, in the
// current language, at every opening. The dialog inserts and checks nothing.
class TFTopicTemplate final : public gui::DialogFrame {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 635;
    static constexpr int kClientHeight = 396;
    static constexpr int kLegendHeight = 108;

    explicit TFTopicTemplate(AppState& state, QWidget* parent = nullptr);

    // The texts set once: title and subtitle of the creation (each opening replaces them), the
    // legend's caption and headers, the buttons.
    void Set_Lang();
    void FormShow() override;

    // Edits a template: the editor starts with the text; OK gives the whole edited text (line
    // breaks as CR LF; an untouched text comes back exactly as it was), Cancel or closing the
    // window gives nothing.
    std::optional<std::string> Edit_Template(const std::string& text);

    QPlainTextEdit* RE_TopicTemplate() const { return editor_; }
    QTableWidget* ASG_Keywords() const { return keywords_; }

private:
    void build_legend();

    AppState& state_;
    QPlainTextEdit* editor_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QLabel* l_list_keywords_ = nullptr;
    QTableWidget* keywords_ = nullptr;
};

}  // namespace tessera
