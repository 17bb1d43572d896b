/*
 * Checks one Windows-1251 account text of the given kind and returns whether it is Latin, Cyrillic
 * or invalid. Empty texts, texts over the kind's byte limit and texts with any character outside
 * the allowed set are refused.
 */
#include "core/account_field_check.h"

FieldTextKind CheckAccountField(std::string_view cp1251, AccountFieldKind kind) {
    if (cp1251.empty())
        return ftInvalid;
    const std::size_t length = cp1251.size();
    // Lengths are counted in bytes, which here is one per character. The limits are 12 for a nick,
    // 15 for a city, 4 to 12 for a password and 30 for an e-mail.
    if ((kind == afNick && length > 12) || (kind == afCity && length > 15) ||
        (kind == afPassword && (length > 12 || length < 4)) || (kind == afEMail && length > 30))
        return ftInvalid;
    // One-character texts pass only for afCharacter.
    if (kind >= afNick && kind <= afEMail && length == 1)
        return ftInvalid;

    // A single Cyrillic letter anywhere makes the whole text Cyrillic.
    FieldTextKind result = ftLatin;
    for (const char ch : cp1251) {
        if (IsCyrillicLetter(static_cast<unsigned char>(ch)))
            result = ftCyrillic;
    }
    for (const char ch : cp1251) {
        if (!IsFieldTextChar(static_cast<unsigned char>(ch)))
            return ftInvalid;
    }
    if (result == ftCyrillic && (kind == afNick || kind == afPassword || kind == afEMail))
        return ftInvalid;
    if (kind == afEMail) {
        const std::size_t at = cp1251.find('@');
        if (at == std::string_view::npos || at == 0 || at + 1 == length)
            return ftInvalid;
    }
    return result;
}
