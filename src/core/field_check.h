#pragma once
// Check of texts that travel inside the services' space-separated answers. Windows-1251 bytes.

#include <string_view>

enum FieldTextKind : int { ftInvalid = 1, ftCyrillic = 2, ftLatin = 3 };

// Latin or Russian letters, digits and ! ( ) , - . ? @ _ only.
bool IsFieldTextChar(unsigned char c);
bool IsCyrillicLetter(unsigned char c);

// mode 0: a single typed character (no length rule); 1: names, 2 to 12 characters;
// 2: cities, 2 to 15 characters.
FieldTextKind CheckFieldText(std::string_view cp1251, int mode);
