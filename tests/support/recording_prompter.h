#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/prompter.h"
#include "lang/translating_prompter.h"

namespace tessera::testing {

// Records every message box a user would have seen; questions take queued answers
// (a question with no queued answer fails the test).
class RecordingPrompter : public Prompter {
public:
    struct Shown {
        enum class Kind { Error, Warning, Question } kind;
        std::string text;
        bool default_no = false;  // a question whose default answer is No
    };

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;
    bool question_default_no(const std::string& text) override;

    // This prompter as the core asks it, through the view's seam: the core's texts shown in
    // the language of the table, recorded as a user reads them.
    MessagePrompter& in(const MessageTable& messages) {
        asked_.emplace(*this, messages);
        return *asked_;
    }

    void answer_next(bool yes) { answers_.push_back(yes); }
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
    std::optional<TranslatingPrompter> asked_;
};

}  // namespace tessera::testing
