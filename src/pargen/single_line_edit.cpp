#include "pargen/single_line_edit.h"

#include <algorithm>
#include <cstdio>

namespace tessera::pargen {

namespace {

constexpr int kMsgRefusedLineBreak = 1400;
constexpr int kMsgRefusedControl = 1401;
constexpr int kMsgCutToLimit = 1402;
constexpr int kMsgDigitsKept = 1403;
constexpr int kMsgLoadedTooLong = 1404;
constexpr int kMsgLoadedControl = 1405;
constexpr int kMsgDigitsKeptAndCut = 1406;

bool is_line_break(char16_t c) { return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029 || c == 0x85; }

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// "U+0009": how a note names a character.
std::string code_point_name(char16_t c) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

}  // namespace

bool is_control_character(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

SingleLineEdit single_line_edit(const TypingLimit* limit, std::u16string_view before, std::u16string_view after) {
    SingleLineEdit out;
    // The part the edit replaced: what lies between the text both have in front and behind.
    std::size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    // Never split a surrogate pair between the kept and the inserted part.
    if (prefix > 0 && prefix < after.size() && is_low_surrogate(after[prefix])) --prefix;
    if (suffix > 0 && is_low_surrogate(after[after.size() - suffix])) --suffix;
    const std::u16string_view head = after.substr(0, prefix);
    const std::u16string_view tail = after.substr(after.size() - suffix);
    std::u16string inserted(after.substr(prefix, after.size() - prefix - suffix));
    const std::size_t inserted_length = inserted.size();

    // A whole line copied with its line break: the break is left out. Breaks alone put between
    // two parts of the text are a break inside it.
    const bool only_breaks = std::all_of(inserted.begin(), inserted.end(), is_line_break);
    if (tail.empty() || !only_breaks) {
        while (!inserted.empty() && is_line_break(inserted.back())) inserted.pop_back();
    }
    for (const char16_t c : inserted) {
        if (is_line_break(c)) {
            out.taken = false;
            out.note = MessageRef{kMsgRefusedLineBreak, {}};
            return out;
        }
        if (is_control_character(c)) {
            out.taken = false;
            out.note = MessageRef{kMsgRefusedControl, {code_point_name(c)}};
            return out;
        }
    }

    bool digits_dropped = false;
    bool cut = false;
    if (limit != nullptr) {
        if (limit->digits_only) {
            const auto not_digit = [](char16_t c) { return c < u'0' || c > u'9'; };
            const auto end = std::remove_if(inserted.begin(), inserted.end(), not_digit);
            digits_dropped = end != inserted.end();
            inserted.erase(end, inserted.end());
        }
        const std::size_t kept = head.size() + tail.size();
        const std::size_t room = kept < limit->max_chars ? limit->max_chars - kept : 0;
        if (inserted.size() > room) {
            std::size_t length = room;
            if (length > 0 && is_low_surrogate(inserted[length])) --length;
            inserted.resize(length);
            cut = true;
        }
    }
    // One character typed where it does not fit is simply not taken, as in any limited field;
    // a longer text (a paste) says what happened to it.
    if (inserted_length > 1) {
        if (digits_dropped && cut) {
            out.note = MessageRef{kMsgDigitsKeptAndCut, {std::to_string(limit->max_chars)}};
        } else if (cut) {
            out.note = MessageRef{kMsgCutToLimit, {std::to_string(limit->max_chars)}};
        } else if (digits_dropped) {
            out.note = MessageRef{kMsgDigitsKept, {}};
        }
    }
    out.text.reserve(head.size() + inserted.size() + tail.size());
    out.text.append(head).append(inserted).append(tail);
    out.cursor = head.size() + inserted.size();
    // Nothing of the edit could be kept: the field stays as it was.
    out.taken = out.text != before || after == before;
    return out;
}

MessageRef loaded_text_note(const TypingLimit* limit, std::u16string_view text) {
    for (const char16_t c : text) {
        if (is_control_character(c)) return MessageRef{kMsgLoadedControl, {code_point_name(c)}};
    }
    if (limit != nullptr && text.size() > limit->max_chars) {
        return MessageRef{kMsgLoadedTooLong, {std::to_string(text.size()), std::to_string(limit->max_chars)}};
    }
    return {};
}

}  // namespace tessera::pargen
