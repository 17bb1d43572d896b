// Windows-1251 from UTF-8: every character the code page holds becomes its byte, every other
// character exactly one "?", whatever iconv does with it on its own.

#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The table pins down two rules: each character that has a Windows-1251 byte becomes that byte,
// and each other code point becomes exactly one "?", however many UTF-8 bytes it spans. The tag
// block U+E0000..U+E007F is checked at both ends, just past its end, alone, in a sequence and
// between letters, so any special handling of tags must still give one "?" per tag.
TEST(Cp1251Test, EachCharacterOutsideTheCodePageBecomesOneQuestionMark) {
    const struct {
        const char* label;
        std::string utf8;
        std::string cp1251;
    } cases[] = {
        {"Latin and signs", "Anna_1 (x)!", "Anna_1 (x)!"},
        {"Russian letters", "\xD0\x81\xD0\xB6\xD1\x91", "\xA8\xE6\xB8"}, // Ёжё
        {"euro sign", "\xE2\x82\xAC", "\x88"},
        {"Chinese",
         "a\xE4\xB8\xAD"
         "b",
         "a?b"},
        {"emoji", "\xF0\x9F\x98\x80", "?"},
        {"first tag character U+E0000",
         "a\xF3\xA0\x80\x80"
         "b",
         "a?b"},
        {"tag letter U+E0041", "\xF3\xA0\x81\x81", "?"},
        {"last tag character U+E007F", "x\xF3\xA0\x81\xBF", "x?"},
        {"a flag: black flag and five tags",
         "\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2"
         "\xF3\xA0\x81\xB3\xF3\xA0\x81\xA3\xF3\xA0\x81\xBF",
         "??????"},
        {"tags between Russian letters", "\xD0\x96\xF3\xA0\x80\x81\xD0\x96", "\xC6?\xC6"},
        {"just past the tags U+E0080", "\xF3\xA0\x82\x80", "?"},
        {"variation selector U+E0100", "\xF3\xA0\x84\x80", "?"},
        {"a tag cut short at the end", "a\xF3\xA0\x80", "a?"},
        {"a stray byte before a tag", "\xE2\xF3\xA0\x80\x80", "??"},
        {"empty", "", ""},
    };
    // Broken input also counts per character. A sequence cut off at the end gives one "?". In the
    // stray-byte case the lone lead byte and the tag after it give one "?" each, so that case
    // expects two.
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.label;
}

} // namespace
