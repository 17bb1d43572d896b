/*
 * Drives CheckFieldText through a table of Windows-1251 texts and mode numbers, each expecting
 * ftCyrillic, ftLatin or ftInvalid.
 */
#include "core/field_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckFieldTextTest, Table) {
    struct Case {
        std::string text; // Windows-1251
        int mode;
        FieldTextKind kind;
    };
    // Length edges differ by mode: under mode 1 twelve letters pass and thirteen fail, under mode
    // 2 fifteen pass and sixteen fail, and mode 0 takes both a single sign and 26 letters. A
    // single letter fails under mode 1, and "$", "*", "~", "&" and a space are refused.
    const Case cases[] = {
        {"\xC8\xE2", 1, ftCyrillic}, // two Russian letters
        {"\xA8\xB8", 1, ftCyrillic}, // Ё ё
        {"Bob_7", 1, ftLatin},
        {"B", 1, ftInvalid},    // one letter
        {"Bo b", 1, ftInvalid}, // space
        {"", 0, ftInvalid},
        {"", 1, ftInvalid},
        {"abcdefghijkl", 1, ftLatin},       // 12
        {"abcdefghijklm", 1, ftInvalid},    // 13
        {"abcdefghijklmno", 2, ftLatin},    // 15
        {"abcdefghijklmnop", 2, ftInvalid}, // 16
        {"abcdefghijklmnopqrstuvwxyz", 0, ftLatin},
        {"!", 0, ftLatin},
        {"\xF1", 0, ftCyrillic},
        {"$", 0, ftInvalid},
        {"*", 0, ftInvalid},
        {"~", 0, ftInvalid},
        {"a&b", 1, ftInvalid},
        {"!(),-.?@_", 1, ftLatin},
        {"ab\x98", 1, ftInvalid}, // undefined byte of the code page
        {"ab\xB9", 1, ftInvalid}, // "№" is not a letter
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFieldText(c.text, c.mode), c.kind) << c.text << " mode " << c.mode;
}

} // namespace
