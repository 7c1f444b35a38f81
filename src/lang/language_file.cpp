/*
 * Turns the raw bytes of a language file into UTF-16 lines and gives each line a verdict,
 * extracting the index, the text, any text after a closing pilcrow and any trailing comment.
 * decode picks the encoding from a byte-order mark, and decode_text_lines splits the text into
 * lines and caps their length. classify_language_line applies the line rules in a fixed order, so
 * the first rule a line fails decides its verdict.
 */
#include "lang/language_file.h"

#include <algorithm>

#include "common/text.h"
#include "lang/message_table.h"

namespace tessera {

namespace {

constexpr char16_t kPilcrow = u'\u00B6';

std::u16string decode_utf16(std::string_view bytes, bool big_endian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    std::size_t i = 0;
    // Each pair of bytes becomes one code unit in the chosen byte order; for example, bytes 0x41
    // 0x00 give 'A' in little-endian.
    for (; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        out += static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    }
    if (i < bytes.size()) out += u'\uFFFD';
    return out;
}

std::u16string decode(std::string_view bytes) {
    const auto starts = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    if (starts("\xEF\xBB\xBF")) return utf8_to_utf16(bytes.substr(3));
    if (starts("\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (starts("\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    return windows1252_to_utf16(bytes);
}

}  // namespace

std::vector<std::u16string> decode_text_lines(std::string_view bytes) {
    const std::u16string text = decode(bytes);
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    const auto add = [&](std::size_t end) {
        // Copying at most kMaxLanguageLineLength + 1 units means an overlong line reaches
        // classify_language_line one unit over the limit, which is enough for the too_long
        // verdict.
        lines.emplace_back(text, start, std::min(end - start, kMaxLanguageLineLength + 1));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') continue;
        add(i);
        // A CR directly followed by LF is one break, so "a\r\n\nb" yields "a", "" and "b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    // Text that ends in a break adds no empty last line.
    if (start < text.size()) add(text.size());
    return lines;
}

ClassifiedLine classify_language_line(std::u16string_view raw) {
    // Length is checked on the raw line before trimming, so leading and trailing blanks count
    // toward the limit.
    if (raw.size() > kMaxLanguageLineLength) return {LineVerdict::too_long, {}, {}};
    const std::u16string line = trim(raw);
    if (line.empty()) return {LineVerdict::blank, {}, {}};
    if (line.compare(0, 3, u"/#/") == 0) return {LineVerdict::comment, {}, {}};
    if (line.compare(0, 3, u"STR") != 0) return {LineVerdict::not_str, {}, {}};

    // The index runs from the 4th character up to the one before the character preceding
    // the first "=": that character is the separator and never belongs to the index.
    const std::size_t eq = line.find(u'=');
    // "STR" takes positions 0 to 2, the index needs at least one character at 3, and the separator
    // sits at eq - 1, so "=" must be at 5 or later. In "STR0012 = x", eq is 8 and substr(3, 4)
    // gives "0012".
    if (eq == std::u16string::npos || eq < 5) return {LineVerdict::bad_index, {}, {}};
    const auto index = parse_whole_number(trim(std::u16string_view(line).substr(3, eq - 4)));
    if (!index) return {LineVerdict::bad_index, {}, {}};
    if (*index < 0 || *index >= MessageTable::kReplaceLimit) return {LineVerdict::out_of_range, {}, {}};

    std::u16string text = trim(std::u16string_view(line).substr(eq + 1));
    if (text.empty()) return {LineVerdict::empty_text, {}, {}};
    std::string comment_text;
    // The comment is found before pilcrows are handled, so "/#/" inside pilcrow quotes still
    // starts a comment.
    if (const std::size_t comment = text.find(u"/#/"); comment != std::u16string::npos) {
        comment_text = utf16_to_utf8(std::u16string_view(text).substr(comment));
        text = trim(std::u16string_view(text).substr(0, comment));
        if (text.empty()) return {LineVerdict::empty_text, {}, {}};
    }
    // The text was trimmed above, so pilcrow quotes are what keep leading or trailing blanks: "¶ a
    // ¶x" gives text " a " and cut text "x".
    if (text.front() == kPilcrow) text.erase(0, 1);
    std::string cut;
    if (const std::size_t end = text.find(kPilcrow); end != std::u16string::npos) {
        cut = utf16_to_utf8(std::u16string_view(text).substr(end + 1));
        text.resize(end);
    }
    return {LineVerdict::applied, LanguageLine{static_cast<int>(*index), utf16_to_utf8(text)}, std::move(cut),
            std::move(comment_text)};
}

std::optional<LanguageLine> parse_language_line(std::u16string_view raw) {
    ClassifiedLine c = classify_language_line(raw);
    if (c.verdict != LineVerdict::applied) return std::nullopt;
    return std::move(c.line);
}

}  // namespace tessera
