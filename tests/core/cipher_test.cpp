/*
 * Tests a little-endian Base64 variant and a keyed byte cipher. The Base64 form packs input bits
 * lowest first, writes no padding and decodes malformed text without failing. EncryptBytes and
 * DecryptBytes transform bytes under a 16-bit key with an optional multiplier and addend, and
 * CipherEncode and CipherDecode are checked as a matching pair.
 */
#include "core/cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// All 256 byte values in order, so the round trips cover every possible byte.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

TEST(Base64LeTest, EncodesLowestBitsFirst) {
    // Byte 0x01 fills the low six bits of the first character, giving 'B' (index 1), and the
    // remaining zero bits give 'A's.
    EXPECT_EQ(EncodeBase64Le(std::string("\x01\x00\x00", 3)), "BAAA");
    EXPECT_EQ(EncodeBase64Le("\x3F"), "/A");
    EXPECT_EQ(DecodeBase64Le("BAAA"), std::string("\x01\x00\x00", 3));
    EXPECT_EQ(DecodeBase64Le("/A"), "\x3F");
}

TEST(Base64LeTest, GroupLengths) {
    struct Case {
        std::size_t bytes;
        std::size_t chars;
    };
    // n bytes take ceil(4n/3) characters: 1 byte gives 2, and 4 bytes give one full group of four
    // plus two.
    for (const Case c : {Case{0, 0}, Case{1, 2}, Case{2, 3}, Case{3, 4}, Case{4, 6}, Case{6, 8}}) {
        const std::string text = EncodeBase64Le(std::string(c.bytes, '\xA5'));
        EXPECT_EQ(text.size(), c.chars) << c.bytes << " bytes";
        EXPECT_EQ(DecodeBase64Le(text), std::string(c.bytes, '\xA5'));
    }
}

TEST(Base64LeTest, MalformedTextStillDecodes) {
    // A dangling single character gives no byte; foreign characters count as 0.
    EXPECT_EQ(DecodeBase64Le("BAAAB"), std::string("\x01\x00\x00", 3));
    EXPECT_EQ(DecodeBase64Le("B*"), std::string("\x01", 1));
    EXPECT_EQ(DecodeBase64Le(""), "");
}

TEST(CipherTest, EmptyStaysEmpty) {
    EXPECT_EQ(EncryptBytes("", 1234), "");
    EXPECT_EQ(DecryptBytes("", 1234), "");
    EXPECT_EQ(CipherEncode("", 1234), "");
    EXPECT_EQ(CipherDecode("", 1234), "");
}

TEST(CipherTest, RoundTripOverAllBytesAndKeys) {
    const std::string bytes = AllBytes();
    // The keys include both ends of the 16-bit range.
    for (std::uint16_t key : {0, 1, 255, 256, 4660, 41729, 65535}) {
        const std::string encrypted = EncryptBytes(bytes, key);
        EXPECT_EQ(encrypted.size(), bytes.size());
        EXPECT_NE(encrypted, bytes) << key;
        EXPECT_EQ(DecryptBytes(encrypted, key), bytes) << key;
        EXPECT_EQ(CipherDecode(CipherEncode(bytes, key), key), bytes) << key;
    }
}

TEST(CipherTest, StateIsFedWithTheEncipheredByte) {
    // Hand-computed with multiplier 3 and addend 5 from key 0x0100.
    const std::string encrypted = EncryptBytes("AB", 0x0100, 3, 5);
    // First byte: 'A' ^ 0x01 = 0x40; state = ((0x40 + 0x100) * 3 + 5) = 0x3C5; second byte
    // 'B' ^ 0x03 = 0x41.
    EXPECT_EQ(encrypted, "\x40\x41");
    EXPECT_EQ(DecryptBytes(encrypted, 0x0100, 3, 5), "AB");
}

// Decoding with a wrong key raises no error; it yields different bytes of the plaintext's length.
TEST(CipherTest, WrongKeyGivesOtherBytesOfSameLength) {
    const std::string plain = "http://127.0.0.1:8028/club";
    const std::string text = CipherEncode(plain, 23861);
    EXPECT_NE(CipherEncode(plain, 23862), text);
    const std::string wrong = CipherDecode(text, 41729);
    EXPECT_EQ(wrong.size(), plain.size());
    EXPECT_NE(wrong, plain);
}

} // namespace
