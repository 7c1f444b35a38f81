#include "image/image_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text.h"

namespace tessera {
namespace {

// check_text must agree with is_valid_utf8 and has_line_breaks for every length and every
// place of the one byte sequence that matters, on both sides of the 16-byte blocks it reads.
TEST(CheckText, AgreesWithSeparateChecksAtEveryLengthAndPosition) {
    const std::string specials[] = {"\r", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\x80", "\xC3", "\xE2\x82",
                                    "\xED\xA0\x80", "\xC3\xA9\n", "\x80\r", "\x7F", " "};
    for (std::size_t length = 0; length <= 50; ++length) {
        const std::string plain(length, 'a');
        EXPECT_EQ(check_text(plain), (TextCheck{true, false})) << length;
        for (const std::string& special : specials) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text = plain;
                text.insert(at, special);
                const TextCheck expected{is_valid_utf8(text), has_line_breaks(text)};
                EXPECT_EQ(check_text(text), expected) << "length " << length << ", at " << at;
            }
        }
    }
}

TEST(DataTypeCode, TrimsAndIgnoresAsciiCase) {
    struct Case { const char* text; std::uint16_t code; };
    for (const Case c : {Case{"Int", 1}, Case{" FLOAT\t", 2}, Case{"base64", 3}, Case{"sInT", 4},
                         Case{"String", 0}, Case{"in", 0}, Case{"intx", 0}, Case{"", 0},
                         Case{"\xC4\xB0nt", 0}}) {
        EXPECT_EQ(data_type_code(c.text), c.code) << c.text;
    }
}

}  // namespace
}  // namespace tessera
