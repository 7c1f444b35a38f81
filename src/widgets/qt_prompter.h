#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "common/prompter.h"

namespace tessera {
class MessageTable;
}

namespace tessera::gui {

// The message boxes a user sees: modal, over the topmost modal dialog when one is open,
// otherwise over the given window. Errors carry the critical icon and an OK button, warnings
// the warning icon and OK, questions Yes and No (Yes the default, or No for a question about
// something that cannot be undone). Titles and buttons are texts of the message
// table once one is set (the English defaults before).
class QtPrompter final : public Prompter {
public:
    // The box texts of the message table (its title and button messages).
    static constexpr int kErrorTitle = 61;
    static constexpr int kWarningTitle = 62;
    static constexpr int kQuestionTitle = 63;
    static constexpr int kOkButton = 64;
    static constexpr int kYesButton = 65;
    static constexpr int kNoButton = 66;

    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }
    // The table the boxes take their texts from; it must outlive the prompter's use.
    void set_messages(const MessageTable* messages) { messages_ = messages; }

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;
    bool question_default_no(const std::string& text) override;

private:
    QWidget* owner() const;
    std::string message(int index) const;
    int show_box(int icon, int title, const std::string& text, bool yes_no, bool default_no = false) const;

    QPointer<QWidget> parent_;
    const MessageTable* messages_ = nullptr;
};

}  // namespace tessera::gui
