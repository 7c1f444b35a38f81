#pragma once

#include <QStringList>

#include <deque>
#include <string>
#include <vector>

#include "common/prompter.h"

namespace tessera::testing {

// Stands in for the message boxes in dialog tests: records every text a user would have
// seen, answers questions from a queue, and counts questions nobody expected (answered No).
class QtRecordingPrompter final : public Prompter {
public:
    enum class Kind { Error, Warning, Question };
    struct Shown {
        Kind kind;
        std::string text;
    };

    void error(const std::string& text) override { shown_.push_back({Kind::Error, text}); }
    void warning(const std::string& text) override { shown_.push_back({Kind::Warning, text}); }
    bool question(const std::string& text) override;

    void answer_next(bool yes) { answers_.push_back(yes); }
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts shown, in order, as a QStringList so QCOMPARE prints them on failure.
    QStringList texts() const;
    QStringList errors() const;
    int unexpected_questions() const { return unexpected_questions_; }
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
    int unexpected_questions_ = 0;
};

}  // namespace tessera::testing
