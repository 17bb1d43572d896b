/*
 * Reads server answers in which payloads sit between "$" signs, and builds request bodies. The
 * readers either search the text outside the payloads, take the last number, take the first
 * record, or take up to ten "*"-ended rows. Numbers and ratings are converted to and from their
 * wire text. Form fields are percent-encoded, while raw text values escape only the four bytes
 * that would break a body.
 */
#include "core/answers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// At least one field is always returned. An empty payload gives one empty field, and "a  b" split
// at spaces gives "a", "" and "b".
std::vector<std::string> SplitFields(std::string_view payload, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = payload.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(payload.substr(start));
            return fields;
        }
        fields.emplace_back(payload.substr(start, end - start));
        start = end + 1;
    }
}

// Position of the first "$" at or after from that is not the final byte.
std::size_t OpeningDollar(std::string_view answer, std::size_t from) {
    for (std::size_t i = answer.find('$', from); i != std::string_view::npos;
         i = answer.find('$', i + 1)) {
        // A "$" that is the final byte cannot open a payload. For example, "OK$" has no opening.
        if (i + 1 < answer.size())
            return i;
    }
    return std::string_view::npos;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool AnswerHasWord(std::string_view answer, std::string_view word) {
    if (word.empty())
        return false;
    // Only the text outside payloads is searched. An unclosed payload drops everything after its
    // "$", while a final lone "$" stays in the text. For example, "OK$12$" leaves "OK" followed by
    // a gap.
    std::string outside;
    std::size_t pos = 0;
    while (pos < answer.size()) {
        const std::size_t open = OpeningDollar(answer, pos);
        if (open == std::string_view::npos) {
            outside.append(answer.substr(pos));
            break;
        }
        outside.append(answer.substr(pos, open - pos));
        // A gap keeps the texts on both sides of a payload from joining into a word.
        outside += '\0';
        const std::size_t close = answer.find('$', open + 1);
        if (close == std::string_view::npos)
            break;
        pos = close + 1;
    }
    return outside.find(word) != std::string::npos;
}

std::optional<std::int32_t> AnswerLastNumber(std::string_view answer) {
    // A final "$" is taken as a closing sign, so the number follows the "$" before it. Both
    // "X$42$" and "X$42" give 42.
    std::size_t dollar = answer.rfind('$');
    if (dollar != std::string_view::npos && dollar + 1 == answer.size())
        dollar = dollar == 0 ? std::string_view::npos : answer.rfind('$', dollar - 1);
    if (dollar == std::string_view::npos)
        return std::nullopt;
    std::size_t end = dollar + 1;
    while (end < answer.size() && IsDigit(answer[end]))
        ++end;
    // No digits after the sign means no number. There is no minus sign here, and values beyond the
    // int32 range fail in from_chars and give nothing.
    if (end == dollar + 1)
        return std::nullopt;
    std::int32_t value = 0;
    const char* first = answer.data() + dollar + 1;
    const auto [ptr, ec] = std::from_chars(first, answer.data() + end, value);
    if (ec != std::errc() || ptr != answer.data() + end)
        return std::nullopt;
    return value;
}

std::vector<std::string> AnswerFirstRecord(std::string_view answer, char separator) {
    const std::size_t open = OpeningDollar(answer, 0);
    if (open == std::string_view::npos)
        return {};
    std::size_t close = answer.find('$', open + 1);
    // An unclosed first payload runs to the end of the answer.
    if (close == std::string_view::npos)
        close = answer.size();
    return SplitFields(answer.substr(open + 1, close - open - 1), separator);
}

std::vector<std::vector<std::string>> AnswerRows(std::string_view answer) {
    std::vector<std::vector<std::string>> rows;
    std::size_t open = OpeningDollar(answer, 0);
    // Each row runs from an opening "$" to the next "*", or to the end, and is split at spaces.
    // The next opening is searched right after the previous one, so "$1 Ann 50*$2 Bob 40*" gives
    // two rows.
    while (open != std::string_view::npos && rows.size() < 10) {
        std::size_t end = answer.find('*', open + 1);
        if (end == std::string_view::npos)
            end = answer.size();
        rows.push_back(SplitFields(answer.substr(open + 1, end - open - 1), ' '));
        open = OpeningDollar(answer, open + 1);
    }
    return rows;
}

std::optional<std::int32_t> WireToInt(std::string_view text) {
    // Only an optional leading minus followed by digits is accepted. "", "-", "+5" and " 5" all
    // give nothing, and so does a value out of range.
    const std::size_t digitsFrom = !text.empty() && text.front() == '-' ? 1 : 0;
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return std::nullopt;
    std::int32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

void TakeRecordText(const std::vector<std::string>& fields, std::size_t n, std::string& target) {
    // Fields are numbered from 1; a missing field leaves the target untouched.
    if (n >= 1 && n <= fields.size())
        target = fields[n - 1];
}

bool TakeRecordInt(const std::vector<std::string>& fields, std::size_t n, std::int32_t& target) {
    // A missing field counts as success. A present field that is no integer returns false, and in
    // both cases the target is left unchanged.
    if (n < 1 || n > fields.size())
        return true;
    const auto value = WireToInt(fields[n - 1]);
    if (!value)
        return false;
    target = *value;
    return true;
}

namespace {

std::string GeneralForm(double value, int digits) {
    char buf[64];
    const auto [ptr, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    // If the conversion fails, the text "0" is returned.
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// An "e" or "E" right after a digit and followed by digits (optionally signed) is an
// exponent; any other byte there is the writer's decimal separator.
bool ExponentAt(std::string_view text, std::size_t i) {
    // A position of 0 is tested before text[i - 1] is read.
    if ((text[i] != 'e' && text[i] != 'E') || i == 0 || !IsDigit(text[i - 1]))
        return false;
    std::size_t next = i + 1;
    if (next < text.size() && (text[next] == '+' || text[next] == '-'))
        ++next;
    return next < text.size() && IsDigit(text[next]);
}

} // namespace

std::string RatingToWire(double rating) {
    // Magnitudes below 0.00001 go out as "0", and so does NaN, since the comparison is false for
    // it. For example, 1/3 goes out as "0.333333333333333".
    if (!(std::fabs(rating) >= 0.00001))
        return "0";
    // Fifteen significant digits as always; only where they round past the largest double
    // (which would read back as infinite) do seventeen go out instead.
    std::string text = GeneralForm(rating, 15);
    double back = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    // Near the largest double, fifteen digits round to 1.79769313486232e+308, which is out of
    // range when read back, so seventeen digits are used.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(back))
        text = GeneralForm(rating, 17);
    return text;
}

std::optional<double> WireToRating(std::string_view text, double defaultValue) {
    // Empty text gives the default; text of only spaces gives nothing.
    if (text.empty())
        return defaultValue;
    // Whatever separator the writer used becomes "."; the scan ends at the first such byte.
    std::string work(text);
    for (std::size_t i = 0; i < work.size(); ++i) {
        const char c = work[i];
        if (c == ' ' || c == '-' || IsDigit(c))
            continue;
        if (ExponentAt(work, i)) {
            if (work[i + 1] == '+' || work[i + 1] == '-')
                ++i; // the exponent's sign
            continue;
        }
        // Only the first byte that is no digit, space, minus or exponent is replaced. "3,5"
        // becomes "3.5" and "1,5e-3" becomes "1.5e-3", but "1,2,3" keeps its second comma and
        // fails.
        work[i] = '.';
        break;
    }
    const std::size_t first = work.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::nullopt;
    const std::size_t last = work.find_last_not_of(' ');
    const char* begin = work.data() + first;
    const char* end = work.data() + last + 1;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // Inner spaces, trailing text and infinite values all give nothing.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Letters, digits and "*-._" stay as they are, a space becomes "+", and every other byte becomes
// "%" and two upper-case hex digits. A two-byte UTF-8 character therefore becomes two escapes, for
// example "%C3%A9".
std::string EncodeFormField(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '*' || c == '-' || c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string EncodeFieldList(const std::vector<std::string>& entries) {
    std::string body;
    for (const std::string& entry : entries) {
        if (!body.empty())
            body += '&';
        // The entry is split only at its first "="; any later "=" in the value is encoded as %3D.
        // An entry without "=" is encoded whole.
        const std::size_t eq = entry.find('=');
        if (eq == std::string::npos) {
            body += EncodeFormField(entry);
        } else {
            body += EncodeFormField(std::string_view(entry).substr(0, eq));
            body += '=';
            body += EncodeFormField(std::string_view(entry).substr(eq + 1));
        }
    }
    return body;
}

std::string EscapeRawTextValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    // Only &, =, + and % are escaped; every other byte, spaces and non-ASCII included, goes out
    // raw.
    for (const char c : value) {
        switch (c) {
        case '&':
            out += "%26";
            break;
        case '=':
            out += "%3D";
            break;
        case '+':
            out += "%2B";
            break;
        case '%':
            out += "%25";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string JoinRawText(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty())
            body += '&';
        // Names go out unescaped, so they must not contain "&" or "=".
        body += name;
        body += '=';
        body += EscapeRawTextValue(value);
    }
    return body;
}
