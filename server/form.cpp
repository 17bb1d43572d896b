/*
 * Decodes form bodies. ParseForm splits at "&" and at the first "=" before calling PercentDecode,
 * so an encoded "%26" or "%3D" stays inside its name or value. StrictUtf8ToCp1251 accepts a text
 * only when converting it back gives the same UTF-8.
 */
#include "form.h"

#include "ascii.h"

#include "core/cp1251.h"

namespace zentiro {

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            // Decoding needs two hex digits after "%"; "%2" at the end or "%zz" is copied
            // unchanged by the branch below.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c; // a stray "%" stays as it is
        }
    }
    return out;
}

std::optional<FormFields> ParseForm(std::string_view body) {
    FormFields fields;
    if (body.empty())
        return fields;
    std::size_t start = 0;
    // "<=" lets the entry after the last "&" be read. Empty entries, as in "a=1&&b", are skipped,
    // and "b" without "=" gets an empty value.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view entry = body.substr(start, end - start);
        if (!entry.empty()) {
            const std::size_t eq = entry.find('=');
            std::string name = PercentDecode(entry.substr(0, eq));
            std::string value =
                eq == std::string_view::npos ? std::string() : PercentDecode(entry.substr(eq + 1));
            // Duplicates are judged after decoding, so "a" and "%61" collide and the whole body is
            // refused.
            if (!fields.emplace(std::move(name), std::move(value)).second)
                return std::nullopt;
        }
        start = end + 1;
    }
    return fields;
}

std::optional<std::string> StrictUtf8ToCp1251(std::string_view utf8) {
    std::string cp1251 = Utf8ToCp1251(utf8);
    if (Cp1251ToUtf8(cp1251) != utf8)
        return std::nullopt;
    return cp1251;
}

} // namespace zentiro
