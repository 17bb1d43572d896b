/*
 * Produces HTML from text. Escape turns UTF-8 into text or attribute content, and StoredHtml first
 * converts stored Windows-1251 bytes to UTF-8. StoredLink makes a link only of an http or https
 * address with a host and none of the excluded characters; anything else is shown as escaped text.
 * LanguageFromHeader picks Russian or English from Accept-Language by q-value.
 */
#include "html.h"

#include "ascii.h"

#include "core/cp1251.h"

#include <optional>

namespace zentiro::web {

namespace {

// The UTF-8 bytes of U+FFFD, written in place of control characters.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// "1", "0.5", "0.250": a q-value from 0 to 1 with at most three decimals, in thousandths.
std::optional<int> QValue(std::string_view text) {
    if (text.empty() || (text[0] != '0' && text[0] != '1'))
        return std::nullopt;
    // Example "0.25": the leading 0 gives 0, then 2*100 and 5*10 add up to 250.
    int value = (text[0] - '0') * 1000;
    if (text.size() == 1)
        return value;
    // At most three decimals: "0.250" is five characters long, while "0.2500" is refused.
    if (text[1] != '.' || text.size() > 5)
        return std::nullopt;
    int scale = 100;
    for (std::size_t i = 2; i < text.size(); ++i, scale /= 10) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value += (text[i] - '0') * scale;
    }
    // "1.5" reaches 1500 and is refused here; "1.000" gives exactly 1000.
    return value <= 1000 ? std::optional(value) : std::nullopt;
}

} // namespace

std::string Escape(std::string_view utf8, HtmlContext context) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            // Quotes need escaping only inside an attribute value; in text they stay literal.
            out += context == HtmlContext::Attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += context == HtmlContext::Attribute ? "&#39;" : "'";
            break;
        default:
            // Every C0 control, tab and newline included, and DEL become U+FFFD. Bytes from 0x80
            // up pass through, leaving multi-byte UTF-8 sequences whole.
            if (byte < 0x20 || byte == 0x7F)
                out += kReplacement;
            else
                out += c;
        }
    }
    return out;
}

std::string StoredHtml(std::string_view cp1251, HtmlContext context) {
    return Escape(Cp1251ToUtf8(cp1251), context);
}

std::string StoredLink(std::string_view cp1251) {
    const std::string_view address = Trim(cp1251);
    std::size_t schemeLength = 0;
    if (StartsNoCase(address, "https://"))
        schemeLength = 8;
    else if (StartsNoCase(address, "http://"))
        schemeLength = 7;
    // With no scheme, or when nothing, "/", "\", "?" or "#" follows it, there is no host, and the
    // address is shown as text.
    bool plain = schemeLength == 0 || address.size() == schemeLength ||
                 address[schemeLength] == '/' || address[schemeLength] == '\\' ||
                 address[schemeLength] == '?' || address[schemeLength] == '#';
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '<' || c == '>' || c == '`' ||
            c == '\\')
            plain = true;
    }
    // Plain addresses are escaped without trimming, while the link text below uses the trimmed
    // address.
    if (plain)
        return StoredHtml(cp1251, HtmlContext::Text);
    // Letters beyond ASCII travel percent-encoded as UTF-8, the way a browser would send them.
    std::string href;
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Each byte of the UTF-8 form from 0x80 up becomes "%XX", so a two-byte Cyrillic letter
    // becomes two escapes. ASCII is left for Escape to handle in the attribute.
    for (const char c : Cp1251ToUtf8(address)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            href += '%';
            href += kHex[byte >> 4];
            href += kHex[byte & 15];
        } else {
            href += c;
        }
    }
    return "<a href=\"" + Escape(href, HtmlContext::Attribute) + "\" rel=\"nofollow noopener\">" +
           StoredHtml(address, HtmlContext::Text) + "</a>";
}

Lang LanguageFromHeader(std::string_view header) {
    Lang best = Lang::En;
    int bestQ = 0;
    while (!header.empty()) {
        const auto comma = header.find(',');
        std::string_view item = Trim(header.substr(0, comma));
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        const auto semicolon = item.find(';');
        const std::string_view tag = Trim(item.substr(0, semicolon));
        // An item without a q parameter ranks 1000, the highest value.
        int q = 1000;
        if (semicolon != std::string_view::npos) {
            const std::string_view parameter = Trim(item.substr(semicolon + 1));
            const auto value =
                StartsNoCase(parameter, "q=") ? QValue(Trim(parameter.substr(2))) : std::nullopt;
            // An item whose parameter is not a valid "q=" is skipped entirely.
            if (!value)
                continue;
            q = *value;
        }
        // Only the primary subtag counts, so "ru-RU" means Russian; "*" counts as English.
        const std::string_view primary = tag.substr(0, tag.find('-'));
        std::optional<Lang> lang;
        if (primary.size() == 2 && StartsNoCase(primary, "ru"))
            lang = Lang::Ru;
        else if ((primary.size() == 2 && StartsNoCase(primary, "en")) || primary == "*")
            lang = Lang::En;
        // The first of equal rank wins.
        if (lang && q > bestQ) {
            // bestQ starts at 0, so an item with q=0 never wins, and when nothing matches the
            // result stays English. "ru;q=0.8, en" gives English, since 1000 beats 800.
            best = *lang;
            bestQ = q;
        }
    }
    return best;
}

} // namespace zentiro::web
