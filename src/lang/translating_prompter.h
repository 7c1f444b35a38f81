#pragma once

#include "common/prompter.h"
#include "lang/message_table.h"

namespace tessera {

// Shows the core's texts through a Prompter in the language of a message table. Both must
// outlive it; a dialog makes one where it hands a question to the core.
class TranslatingPrompter final : public MessagePrompter {
public:
    TranslatingPrompter(Prompter& prompter, const MessageTable& messages) : prompter_(prompter), messages_(messages) {}

    void error(const MessageText& text) override { prompter_.error(messages_.text(text)); }
    void warning(const MessageText& text) override { prompter_.warning(messages_.text(text)); }
    bool question(const MessageText& text) override { return prompter_.question(messages_.text(text)); }
    bool question_default_no(const MessageText& text) override {
        return prompter_.question_default_no(messages_.text(text));
    }

private:
    Prompter& prompter_;
    const MessageTable& messages_;
};

}  // namespace tessera
