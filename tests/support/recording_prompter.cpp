/*
 * Records every error, warning and question in shown_, in call order. Each question takes the
 * oldest answer queued by answer_next; with the queue empty it records a non-fatal gtest failure
 * and answers No.
 */
#include "support/recording_prompter.h"

#include <gtest/gtest.h>

namespace tessera::testing {

void RecordingPrompter::error(const std::string& text) { shown_.push_back({Shown::Kind::Error, text}); }

void RecordingPrompter::warning(const std::string& text) {
    shown_.push_back({Shown::Kind::Warning, text});
}

bool RecordingPrompter::question(const std::string& text) {
    shown_.push_back({Shown::Kind::Question, text});
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    const bool yes = answers_.front();
    answers_.pop_front();
    return yes;
}

bool RecordingPrompter::question_default_no(const std::string& text) {
    const bool yes = question(text);
    // question has just appended this entry, so back() is it.
    shown_.back().default_no = true;
    return yes;
}

std::vector<std::string> RecordingPrompter::texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown_) out.push_back(s.text);
    return out;
}

}  // namespace tessera::testing
