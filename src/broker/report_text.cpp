/*
 * Formats a ConnectionReport as an aligned, numbered text table with a closing verdict, or as JSON
 * with fixed English keys. Translated titles and outcomes come through the show callback and are
 * measured in UTF-16 units to line up the columns. Texts from the project and the broker go
 * through printable_text in the text form and through json_quoted in JSON.
 */
#include "broker/report_text.h"

#include "common/json_text.h"
#include "common/printable_text.h"
#include "common/text.h"

namespace tessera::broker {

// The message index is kFirstStep offset by the step's enum value, so the message table must
// follow Step's order; outcome_text does the same from kFirstOutcome.
MessageText step_title(Step step) { return MessageText(msg::kFirstStep + static_cast<int>(step)); }

MessageText outcome_text(Outcome outcome) {
    return MessageText(msg::kFirstOutcome + static_cast<int>(outcome));
}

std::string_view step_key(Step step) {
    switch (step) {
        case Step::Resolve: return "resolve";
        case Step::Tcp: return "tcp";
        case Step::Tls: return "tls";
        case Step::Connect: return "connect";
        case Step::Connack: return "connack";
        case Step::Publish: return "publish";
        case Step::Disconnect: return "disconnect";
    }
    // Reached only for a value outside the named steps, which then gets an empty key.
    return "";
}

std::string_view outcome_key(Outcome outcome) {
    switch (outcome) {
        case Outcome::Passed: return "passed";
        case Outcome::Failed: return "failed";
        case Outcome::Skipped: return "skipped";
        case Outcome::NotRun: return "not run";
    }
    return "";
}

namespace {

// Pads with blanks to `width` characters (counted as UTF-16 units, as titles may be translated).
std::string padded(const std::string& text, std::size_t width) {
    const std::size_t length = utf16_length(text);
    // Text as wide as the column or wider comes back unchanged, so an overlong title only shifts
    // its own line.
    return length >= width ? text : text + std::string(width - length, ' ');
}

}  // namespace

std::string report_text(const ConnectionReport& report, const ShowText& show) {
    const auto step_words = [&](Step step) { return show(step_title(step)); };
    const auto outcome_words = [&](Outcome outcome) { return show(outcome_text(outcome)); };
    // The server, client ID and details hold the project's and the broker's texts: control
    // characters in them are shown escaped, so they can neither drive a terminal nor fake a line.
    std::string text = show(MessageText(msg::kReportTitle)) + ": " + printable_text(report.server) +
                       " port " + printable_text(report.port) + ", client ID \"" +
                       printable_text(report.client_id) + "\"" + (report.tls ? ", TLS" : "") + "\n";
    if (report.exact_client_id) {
        text += "warning: the test used the device's own client ID; a device connected with it was disconnected by the broker\n";
    }
    // Both column widths come from the widest worded title and outcome over all steps, before any
    // line is built.
    std::size_t title_width = 0;
    std::size_t outcome_width = 0;
    for (const StepResult& s : report.steps) {
        title_width = std::max(title_width, utf16_length(step_words(s.step)));
        outcome_width = std::max(outcome_width, utf16_length(outcome_words(s.outcome)));
    }
    int number = 0;
    for (const StepResult& s : report.steps) {
        std::string line = std::to_string(++number) + ". " + padded(step_words(s.step), title_width) + " " +
                           padded(outcome_words(s.outcome), outcome_width);
        // Only steps that ran show a time; skipped and not-run steps leave the time column blank.
        const bool ran = s.outcome == Outcome::Passed || s.outcome == Outcome::Failed;
        const std::string time = ran ? std::to_string(s.elapsed.count()) + " ms" : std::string();
        // Right-aligns the time in eight columns: "42 ms" has five characters, so three blanks
        // precede it; a time of eight characters or more gets no padding.
        line += " " + std::string(time.size() < 8 ? 8 - time.size() : 0, ' ') + time;
        if (!s.detail.empty()) line += "  " + printable_text(s.detail);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    // A failed step takes precedence. The connected message appears only when nothing failed and
    // the report counts as connected; a report with neither ends after the step lines.
    if (const StepResult* failed = report.failure()) {
        text += step_words(failed->step) + ": " + outcome_words(Outcome::Failed) + ": " +
                printable_text(failed->detail) + "\n";
    } else if (report.connected()) {
        text += show(MessageText(msg::kConnected)) + "\n";
    }
    return text;
}

// Keys and outcome words stay in English whatever show would say. "passed" is true only when the
// report is connected and no step failed. Every step carries ms, including those that did not run.
std::string report_json(const ConnectionReport& report) {
    std::string out = "{\"server\": " + json_quoted(report.server) + ", \"port\": " + json_quoted(report.port) +
                      ", \"client_id\": " + json_quoted(report.client_id) +
                      ", \"exact_client_id\": " + (report.exact_client_id ? "true" : "false") +
                      ", \"clean_session\": " + (report.clean_session ? "true" : "false") +
                      ", \"tls\": " + (report.tls ? "true" : "false") +
                      ", \"connected\": " + (report.connected() ? "true" : "false") +
                      ", \"passed\": " + (report.failure() == nullptr && report.connected() ? "true" : "false") +
                      ", \"steps\": [";
    bool first = true;
    for (const StepResult& s : report.steps) {
        // Each step object starts on its own indented line, with a comma before every one but the
        // first. An empty step list gives "[" followed directly by the closing "\n]".
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"step\": " + json_quoted(step_key(s.step)) + ", \"outcome\": " + json_quoted(outcome_key(s.outcome)) +
               ", \"ms\": " + std::to_string(s.elapsed.count()) + ", \"detail\": " + json_quoted(s.detail) + "}";
    }
    return out + "\n]}\n";
}

}  // namespace tessera::broker
