#pragma once

#include <string>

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

}  // namespace tessera
