/*
 * Enciphers byte strings with a 16-bit running state and makes the result printable with a
 * little-endian Base64 variant. Transform XORs each byte with the high byte of the state, then
 * advances the state from the enciphered byte, the multiplier and the addend; the key is only the
 * starting state. CipherEncode enciphers and then encodes, and CipherDecode decodes and then
 * deciphers, so both sides must use the same key, multiplier and addend. Overloads without a
 * multiplier and addend take kCipherMultiplier and kCipherAddend from the build settings.
 */
#include "core/cipher.h"

#include "build_settings_plain.h"

#include <algorithm>
#include <array>

namespace {

// The same 64 characters as standard Base64, but the bits are packed lowest first.
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The table starts zeroed, so every byte outside the alphabet reads as 0, the same as "A".
constexpr std::array<std::uint8_t, 256> MakeReverseTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> kReverse = MakeReverseTable();

// Both directions feed the state with the enciphered byte, so one loop serves both.
std::string Transform(std::string_view in, std::uint16_t key, std::uint16_t multiplier,
                      std::uint16_t addend, bool encrypt) {
    std::string out(in.size(), '\0');
    std::uint16_t state = key;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(in[i]);
        const auto mixed = static_cast<std::uint8_t>(byte ^ (state >> 8));
        // On encryption the output is the enciphered byte, on decryption the input is; either way
        // the state advances identically, which is what makes decryption undo encryption.
        const std::uint8_t cipherByte = encrypt ? mixed : byte;
        out[i] = static_cast<char>(mixed);
        // The sum of byte and state, times the multiplier plus the addend, is kept to 16 bits;
        // only its high byte masks the next byte.
        state = static_cast<std::uint16_t>(
            (static_cast<std::uint32_t>(cipherByte + state) * multiplier + addend) & 0xFFFFu);
    }
    return out;
}

} // namespace

std::string EncryptBytes(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend) {
    return Transform(bytes, key, multiplier, addend, true);
}

std::string EncryptBytes(std::string_view bytes, std::uint16_t key) {
    return EncryptBytes(bytes, key, kCipherMultiplier, kCipherAddend);
}

std::string DecryptBytes(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend) {
    return Transform(bytes, key, multiplier, addend, false);
}

std::string DecryptBytes(std::string_view bytes, std::uint16_t key) {
    return DecryptBytes(bytes, key, kCipherMultiplier, kCipherAddend);
}

// Up to three bytes go into v little-endian and count + 1 characters come out, six bits at a time
// from the bottom. One byte 0x41 gives v = 65, then index 1 and index 1: "BB". Length n encodes to
// n + ceil(n/3) characters.
std::string EncodeBase64Le(std::string_view bytes) {
    std::string out;
    // (4n + 2) / 3 equals n + ceil(n/3): 1 byte gives 2, 2 give 3, 3 give 4.
    out.reserve((bytes.size() * 4 + 2) / 3);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < count; ++k)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + k])) << (8 * k);
        for (std::size_t k = 0; k < count + 1; ++k)
            out += kAlphabet[(v >> (6 * k)) & 0x3F];
    }
    return out;
}

// Groups of up to four characters give count - 1 bytes. "BB" gives v = 1 + (1 << 6) = 65, one byte
// 0x41, which undoes the encoding example.
std::string DecodeBase64Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::size_t count = std::min<std::size_t>(4, text.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < count; ++k)
            v |= static_cast<std::uint32_t>(kReverse[static_cast<unsigned char>(text[i + k])])
                 << (6 * k);
        for (std::size_t k = 0; k + 1 < count; ++k)
            out += static_cast<char>((v >> (8 * k)) & 0xFF);
    }
    return out;
}

std::string CipherEncode(std::string_view bytes, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend) {
    return EncodeBase64Le(EncryptBytes(bytes, key, multiplier, addend));
}

std::string CipherEncode(std::string_view bytes, std::uint16_t key) {
    return CipherEncode(bytes, key, kCipherMultiplier, kCipherAddend);
}

std::string CipherDecode(std::string_view text, std::uint16_t key, std::uint16_t multiplier,
                         std::uint16_t addend) {
    return DecryptBytes(DecodeBase64Le(text), key, multiplier, addend);
}

std::string CipherDecode(std::string_view text, std::uint16_t key) {
    return CipherDecode(text, key, kCipherMultiplier, kCipherAddend);
}
