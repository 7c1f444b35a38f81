/*
 * Logs each prompt to `shown_` in order and answers questions from `answers_`, first queued first
 * used. `question_default_no` goes through `question`, so it also records the prompt and uses up
 * an answer, then marks the entry it added. `texts` and `errors` turn the log into `QStringList`s
 * for `QCOMPARE`.
 */
#include "support/gui/qt_recording_prompter.h"

#include <QTest>

namespace tessera::testing {

bool QtRecordingPrompter::question(const std::string& text) {
    shown_.push_back({Kind::Question, text});
    // An empty queue fails the test but answers No, so the code under test can go on.
    if (answers_.empty()) {
        const std::string failure = "a question nobody expected: " + text;
        QTest::qFail(failure.c_str(), __FILE__, __LINE__);
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

bool QtRecordingPrompter::question_default_no(const std::string& text) {
    const bool yes = question(text);
    // `back()` is the entry `question` just appended.
    shown_.back().default_no = true;
    return yes;
}

QStringList QtRecordingPrompter::texts() const {
    QStringList out;
    for (const Shown& s : shown_) out << QString::fromStdString(s.text);
    return out;
}

QStringList QtRecordingPrompter::errors() const {
    QStringList out;
    for (const Shown& s : shown_) {
        if (s.kind == Kind::Error) out << QString::fromStdString(s.text);
    }
    return out;
}

}  // namespace tessera::testing
