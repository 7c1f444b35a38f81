#include "image/image_text.h"

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/project_error.h"
#include "common/text.h"
#include "common/xml.h"

namespace tessera {

std::optional<std::string> checked_key_text(const ParGenElements& settings, pargen::FieldId key,
                                            const std::string& file_name) {
    std::optional<std::string> text = settings.text(key);
    if (text && !is_valid_utf8(*text)) {
        throw ProjectError("Cannot build the device images: in the file \"" + file_name +
                           "\", the text of " + std::string(key.spec().key) + " is not valid UTF-8.");
    }
    return text;
}

std::optional<std::int64_t> whole_number_of(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    return parse_whole_number(*text);
}

bool has_line_breaks(std::string_view text) {
    return std::memchr(text.data(), '\n', text.size()) != nullptr ||
           std::memchr(text.data(), '\r', text.size()) != nullptr;
}

namespace {

// Reads plain ASCII text: false when a byte is not ASCII, else whether one is a line break.
struct AsciiScan {
    bool ascii = true;
    bool line_breaks = false;
};

AsciiScan scan_ascii(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    AsciiScan scan;
#if defined(__SSE2__)
    if (n >= 16) {
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        __m128i any = _mm_setzero_si128();
        __m128i breaks = _mm_setzero_si128();
        const auto take = [&](std::size_t at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            any = _mm_or_si128(any, block);
            breaks = _mm_or_si128(breaks, _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        };
        for (; n - i >= 16; i += 16) take(i);
        if (i < n) take(n - 16);  // the last bytes, overlapping bytes already read
        scan.ascii = _mm_movemask_epi8(any) == 0;
        scan.line_breaks = _mm_movemask_epi8(breaks) != 0;
        return scan;
    }
#endif
    for (; i < n; ++i) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) scan.ascii = false;
        if (c == '\r' || c == '\n') scan.line_breaks = true;
    }
    return scan;
}

}  // namespace

TextCheck check_text(std::string_view text) {
    const AsciiScan scan = scan_ascii(text);
    if (scan.ascii) return {true, scan.line_breaks};
    return {is_valid_utf8(text), has_line_breaks(text)};
}

std::string without_line_breaks(std::string_view text) {
    std::string out(text);
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

std::uint16_t data_type_code(std::string_view data_type) {
    // Trimmed as trim() trims, compared without regard to ASCII case; no copies.
    while (!data_type.empty() && static_cast<unsigned char>(data_type.front()) <= 0x20) data_type.remove_prefix(1);
    while (!data_type.empty() && static_cast<unsigned char>(data_type.back()) <= 0x20) data_type.remove_suffix(1);
    if (equals_ignore_case(data_type, "int")) return 1;
    if (equals_ignore_case(data_type, "float")) return 2;
    if (equals_ignore_case(data_type, "base64")) return 3;
    if (equals_ignore_case(data_type, "sint")) return 4;
    return 0;  // "string" and everything else
}

}  // namespace tessera
