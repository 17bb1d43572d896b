/*
 * Runs CheckAccountField over a table of Windows-1251 texts, each paired with a field kind and the
 * class it should get (Latin, Cyrillic or invalid). The rows probe each kind's length bounds,
 * blanks, Cyrillic bytes where only Latin is allowed, where '@' may sit in an e-mail, control
 * bytes, and that one invalid character outranks Cyrillic.
 */
#include "core/account_field_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CheckAccountFieldTest, Table) {
    struct Case {
        std::string text; // Windows-1251
        AccountFieldKind kind;
        // Class that CheckAccountField must return for this text and kind.
        FieldTextKind kind_;
    };
    const Case cases[] = {
        {"ab", afNick, ftLatin},
        {"a", afNick, ftInvalid},
        {"abcdefghijklm", afNick, ftInvalid}, // 13
        {"ab cd", afNick, ftInvalid},
        {"ab\xE4", afNick, ftInvalid}, // Cyrillic nick
        {"", afNick, ftInvalid},
        {"\xCA\xE0\xE7\xE0\xED\xFC", afCity, ftCyrillic},
        {"abcdefghijklmno", afCity, ftLatin},    // 15
        {"abcdefghijklmnop", afCity, ftInvalid}, // 16
        {"abc", afPassword, ftInvalid},          // too short
        {"abcd", afPassword, ftLatin},
        {"!(),-.?@_12", afPassword, ftLatin},
        {"abcdefghijklm", afPassword, ftInvalid},
        {"abc\xE4", afPassword, ftInvalid},
        {"a@b", afEMail, ftLatin},
        {"@ab", afEMail, ftInvalid},
        {"ab@", afEMail, ftInvalid},
        {"abc", afEMail, ftInvalid},
        {"a@b\xE4", afEMail, ftInvalid},
        {"a@bcdefghijklmnopqrstuvwxyz1234", afEMail, ftInvalid}, // 31
        {"\xE4", afCharacter, ftCyrillic},
        {"$", afCharacter, ftInvalid},
        {"\x16", afCharacter, ftInvalid}, // Ctrl+V
        {"\xE4$", afCity, ftInvalid},     // invalid outranks Cyrillic
    };
    // The text and kind are streamed so that a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(CheckAccountField(c.text, c.kind), c.kind_) << c.text << " kind " << c.kind;
}

} // namespace
