#pragma once
// Small symmetric text cipher for the built-in addresses and the saved club password,
// with a little-endian Base64 variant to make its bytes printable. Pure C++: the server
// links this file too.

#include <cstdint>
#include <string>
#include <string_view>

// The multiplier and addend default to the build settings; tools that generate those
// settings pass them explicitly.
std::string EncryptBytes(std::string_view bytes, std::uint16_t key);
std::string EncryptBytes(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend);
std::string DecryptBytes(std::string_view bytes, std::uint16_t key);
std::string DecryptBytes(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend);

// Groups of three bytes, lowest six bits first, no padding.
std::string EncodeBase64Le(std::string_view bytes);
// Characters outside the alphabet count as 0; a dangling single character gives no byte.
std::string DecodeBase64Le(std::string_view text);

std::string CipherEncode(std::string_view bytes, std::uint16_t key);
std::string CipherEncode(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend);
std::string CipherDecode(std::string_view text, std::uint16_t key);
std::string CipherDecode(std::string_view text, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend);
