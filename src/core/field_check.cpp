/*
 * Checks Windows-1251 text: every byte must be a Latin or Cyrillic letter, a digit or one of nine
 * punctuation marks, and the result says whether any Cyrillic letter occurred.
 */
#include "core/field_check.h"

bool IsCyrillicLetter(unsigned char c) {
    // А..я occupy 0xC0..0xFF; Ё and ё are 0xA8 and 0xB8.
    return c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

bool IsFieldTextChar(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '(':
    case ')':
    case ',':
    case '-':
    case '.':
    case '?':
    case '@':
    case '_':
        return true;
    default:
        return IsCyrillicLetter(c);
    }
}

FieldTextKind CheckFieldText(std::string_view cp1251, int mode) {
    if (cp1251.empty())
        return ftInvalid;
    // Mode 0 and any other mode skip the length limits.
    if ((mode == 1 && cp1251.size() > 12) || (mode == 2 && cp1251.size() > 15))
        return ftInvalid;
    // A single byte is too short for a name or a city, but it is exactly what mode 0 checks.
    if ((mode == 1 || mode == 2) && cp1251.size() == 1)
        return ftInvalid;
    bool cyrillic = false;
    for (const char ch : cp1251) {
        const auto c = static_cast<unsigned char>(ch);
        if (!IsFieldTextChar(c))
            return ftInvalid;
        cyrillic = cyrillic || IsCyrillicLetter(c);
    }
    // One Cyrillic letter is enough for ftCyrillic; text of digits only, such as "123", comes out
    // ftLatin.
    return cyrillic ? ftCyrillic : ftLatin;
}
