#include "core/cp1251.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

// Converts with iconv; on a character the target cannot hold, emits `replacement` and skips
// one input character (one byte of cp1251, or one whole UTF-8 sequence).
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, bool inputIsUtf8) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    std::vector<char> buf(256);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
        if (rc != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: replace one input character.
        out.append(replacement);
        size_t skip = 1;
        if (inputIsUtf8) {
            unsigned char lead = static_cast<unsigned char>(*inPtr);
            if (lead >= 0xF0)
                skip = 4;
            else if (lead >= 0xE0)
                skip = 3;
            else if (lead >= 0xC0)
                skip = 2;
            // continuation bytes that follow a bad lead are skipped with it where present
            while (skip > 1 && skip > inLeft)
                --skip;
            for (size_t i = 1; i < skip; ++i) {
                if ((static_cast<unsigned char>(inPtr[i]) & 0xC0) != 0x80) {
                    skip = i;
                    break;
                }
            }
        }
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// A tag character (U+E0000..U+E007F) at `at`: F3 A0 80..81 80..BF.
bool TagCharacterAt(std::string_view utf8, std::size_t at) {
    if (at + 4 > utf8.size())
        return false;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[at + i]); };
    return byte(0) == 0xF3 && byte(1) == 0xA0 && (byte(2) & 0xFE) == 0x80 &&
           (byte(3) & 0xC0) == 0x80;
}

} // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
    // glibc's iconv drops the tag characters without a word; like every other character the
    // code page lacks, each becomes '?'.
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        if (!TagCharacterAt(utf8, at)) {
            ++at;
            continue;
        }
        out += Convert("CP1251", "UTF-8", utf8.substr(from, at - from), "?", true);
        out += '?';
        at += 4;
        from = at;
    }
    out += Convert("CP1251", "UTF-8", utf8.substr(from), "?", true);
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    return Convert("UTF-8", "CP1251", cp1251, "\xEF\xBF\xBD", false);
}
