#pragma once

#include <QStringList>

#include <deque>
#include <string>
#include <vector>

#include "common/prompter.h"

namespace tessera::testing {

// Stands in for the message boxes in dialog tests: records every text a user would have
// seen and answers questions from a queue. A question the test did not queue an answer for
// fails the running test (and is answered No so the code under test can go on).
class QtRecordingPrompter final : public Prompter {
public:
    enum class Kind { Error, Warning, Question };
    struct Shown {
        Kind kind;
        std::string text;
        bool default_no = false;  // a question whose default answer is No
    };

    void error(const std::string& text) override { shown_.push_back({Kind::Error, text}); }
    void warning(const std::string& text) override { shown_.push_back({Kind::Warning, text}); }
    bool question(const std::string& text) override;
    bool question_default_no(const std::string& text) override;

    void answer_next(bool yes) { answers_.push_back(yes); }
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts shown, in order, as a QStringList so QCOMPARE prints them on failure.
    QStringList texts() const;
    QStringList errors() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    std::deque<bool> answers_;
};

}  // namespace tessera::testing
