#pragma once

#include <string>

#include "messages/message_text.h"

namespace tessera {

// Every message box the program shows goes through this seam. The GUI shows modal boxes with
// an OK button (error, warning) or Yes/No (question); tests queue answers and read back every
// text a user would have seen.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void error(const std::string& text) = 0;
    virtual void warning(const std::string& text) = 0;
    virtual bool question(const std::string& text) = 0;  // true for Yes
    // A question about something that cannot be undone: No is the answer Return gives.
    virtual bool question_default_no(const std::string& text) { return question(text); }
};

// The boxes the core asks for with texts made of messages of the table: the view hands it a
// TranslatingPrompter (lang/translating_prompter.h), which shows them through its Prompter in
// the user's language, so the core never holds a translated text.
class MessagePrompter {
public:
    virtual ~MessagePrompter() = default;
    virtual void error(const MessageText& text) = 0;
    virtual void warning(const MessageText& text) = 0;
    virtual bool question(const MessageText& text) = 0;  // true for Yes
    virtual bool question_default_no(const MessageText& text) = 0;
};

}  // namespace tessera
