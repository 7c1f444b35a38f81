/*
 * Classifies a topic as the device sends it. Line breaks are skipped before the control check,
 * since '\r' and '\n' are themselves below 0x20. Any other control byte ends the scan at once, so
 * it wins over length. Only a subscribe filter that holds a wildcard is copied without its line
 * breaks and split into levels.
 */
#include "mqtt_topics/topic_syntax.h"

#include <string>

namespace tessera {

namespace {

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

bool is_control(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// Each + and # stands alone in its level, and # only in the last one.
bool wildcards_fill_levels(std::string_view topic) {
    std::size_t level_start = 0;
    // The loop runs to i == size so that the last level, which has no slash after it, is checked
    // too. Example: "a/+/#" passes, while "a/b+" and "#/a" fail.
    for (std::size_t i = 0; i <= topic.size(); ++i) {
        if (i < topic.size() && topic[i] != '/') continue;
        const std::string_view level = topic.substr(level_start, i - level_start);
        const bool alone = level == "+" || level == "#";
        if (!alone && level.find_first_of("+#") != std::string_view::npos) return false;
        if (level == "#" && i != topic.size()) return false;
        level_start = i + 1;
    }
    return true;
}

}  // namespace

TopicSyntax topic_syntax(std::string_view topic, TopicTableKind kind) {
    std::size_t sent_bytes = 0;
    bool wildcard = false;
    for (const char c : topic) {
        if (is_line_break(c)) continue;
        if (is_control(c)) return TopicSyntax::ControlCharacter;
        ++sent_bytes;
        wildcard = wildcard || c == '+' || c == '#';
    }
    if (sent_bytes > kMaxTopicBytes) return TopicSyntax::TooLong;
    if (!wildcard) return TopicSyntax::Fine;
    if (kind == TopicTableKind::Publish) return TopicSyntax::Wildcard;
    std::string sent;
    sent.reserve(sent_bytes);
    for (const char c : topic) {
        if (!is_line_break(c)) sent += c;
    }
    return wildcards_fill_levels(sent) ? TopicSyntax::Fine : TopicSyntax::WildcardLevel;
}

}  // namespace tessera
