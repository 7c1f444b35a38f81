#pragma once

#include <QPointer>
#include <QWidget>

#include "common/prompter.h"

namespace tessera::gui {

// The message boxes a user sees: modal, over the topmost modal dialog when one is open,
// otherwise over the given window. Errors carry the critical icon and an OK button, warnings
// the warning icon and OK, questions Yes and No.
class QtPrompter final : public Prompter {
public:
    explicit QtPrompter(QWidget* parent = nullptr) : parent_(parent) {}
    void set_parent(QWidget* parent) { parent_ = parent; }

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;

private:
    QWidget* owner() const;
    QPointer<QWidget> parent_;
};

}  // namespace tessera::gui
