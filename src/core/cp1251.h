#pragma once
// Windows-1251 <-> UTF-8 byte strings through iconv. No Qt: the server links this file too.

#include <string>
#include <string_view>

// Characters outside the code page become '?'.
std::string Utf8ToCp1251(std::string_view utf8);
// Undefined bytes (0x98) become U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);
