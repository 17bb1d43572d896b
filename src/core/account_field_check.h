#pragma once
// Check of the account fields the club keeps (nick, city, password, e-mail). Windows-1251.

#include "core/field_check.h"

#include <string_view>

enum AccountFieldKind : int {
    afCharacter = 0,
    afNick = 1,
    afCity = 2,
    afPassword = 3,
    afEMail = 4,
};

// Only the city and single characters may be Cyrillic; an e-mail needs an "@" that is
// neither its first nor its last character.
FieldTextKind CheckAccountField(std::string_view cp1251, AccountFieldKind kind);
