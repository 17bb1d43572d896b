// Windows-1251 conversion and the cipher with its Base64 form: arbitrary bytes in, and the
// round-trips that the saved password, the built-in addresses and every answer rely on.

#include "core/cipher.h"
#include "core/cp1251.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckCp1251(std::string_view bytes) {
    // Every byte but the code page's one hole comes back unchanged.
    std::string expected(bytes);
    for (char& c : expected)
        if (static_cast<unsigned char>(c) == 0x98)
            c = '?';
    const std::string utf8 = Cp1251ToUtf8(bytes);
    FUZZ_CHECK(Utf8ToCp1251(utf8) == expected);

    // Arbitrary text: one conversion already gives bytes that survive the way back and forth.
    const std::string narrowed = Utf8ToCp1251(bytes);
    FUZZ_CHECK(narrowed.size() <= bytes.size());
    FUZZ_CHECK(Utf8ToCp1251(Cp1251ToUtf8(narrowed)) == narrowed);
}

std::uint16_t Word(std::string_view bytes, std::size_t at) {
    if (bytes.size() < at + 2)
        return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void CheckCipher(std::string_view bytes) {
    const std::uint16_t key = Word(bytes, 0);
    const std::uint16_t multiplier = Word(bytes, 2);
    const std::uint16_t addend = Word(bytes, 4);

    FUZZ_CHECK(DecodeBase64Le(EncodeBase64Le(bytes)) == bytes);
    FUZZ_CHECK(DecryptBytes(EncryptBytes(bytes, key, multiplier, addend), key, multiplier,
                            addend) == bytes);
    FUZZ_CHECK(CipherDecode(CipherEncode(bytes, key), key) == bytes);
    const std::string text = CipherEncode(bytes, key, multiplier, addend);
    FUZZ_CHECK(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                      "0123456789+/") == std::string::npos);
    FUZZ_CHECK(CipherDecode(text, key, multiplier, addend) == bytes);

    // Foreign text as an enciphered value (a path list entry, a user file): never more bytes
    // out than its characters can carry.
    const std::string decoded = CipherDecode(bytes, key);
    FUZZ_CHECK(decoded.size() <= bytes.size() * 3 / 4);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckCp1251(bytes);
    CheckCipher(bytes);
    return 0;
}
