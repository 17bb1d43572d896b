#include "core/champions_checksum.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace {

constexpr size_t SumsStart = 10; // characters 11 to 28 of line 12, zero-based
constexpr size_t SumWidth = 6;
constexpr int SumModulus = 1000000; // six digits

// Exactly six ASCII digits are accepted; six digits never exceed 999999, so the conversion after
// the digit check cannot overflow an int.
bool ParseSum(std::string_view field, int& value) {
    if (field.size() != SumWidth)
        return false;
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    std::from_chars(field.data(), field.data() + field.size(), value);
    return true;
}

// The value is reduced modulo a million before padding, so 42 gives "000042" and 1234567 gives
// "234567".
std::string SixDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", value % SumModulus);
    return text;
}

} // namespace

// Positions count from 1 over the joined bytes, with line ends left out. For bytes "ABC" (65, 66,
// 67): all is 198, odd is 65 + 67 = 132 and third is 67.
std::optional<ChampionsSums> ChampionsChecksums(const ChampionsLines& lines) {
    if (lines[10].size() < 2)
        return std::nullopt;
    std::string bytes;
    for (int i = 0; i < ChampionsRowCount; ++i)
        bytes += lines[size_t(i)];
    bytes += lines[10].substr(0, 2);

    // 64-bit totals: a file would need petabytes to overflow them.
    std::uint64_t all = 0;
    std::uint64_t odd = 0;
    std::uint64_t third = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const std::uint64_t value = static_cast<unsigned char>(bytes[i]);
        const size_t position = i + 1;
        all += value;
        if (position % 2 == 1)
            odd += value;
        if (position % 3 == 0)
            third += value;
    }
    ChampionsSums sums;
    sums.all = static_cast<int>(all % SumModulus);
    sums.odd = static_cast<int>(odd % SumModulus);
    sums.third = static_cast<int>(third % SumModulus);
    return sums;
}

void StampChampionsChecksum(ChampionsLines& lines) {
    std::string& last = lines[11];
    last.resize(SumsStart, ' ');
    // Without the signature line's two bytes the sums cannot be formed; all zeros never match.
    const ChampionsSums sums = ChampionsChecksums(lines).value_or(ChampionsSums{});
    last += SixDigits(sums.all) + SixDigits(sums.odd) + SixDigits(sums.third);
}

bool ChampionsLinesValid(const ChampionsLines& lines, unsigned char signature1,
                         unsigned char signature2) {
    const std::string& last = lines[11];
    if (last.size() < SumsStart + 3 * SumWidth)
        return false;
    int stored[3] = {};
    for (size_t i = 0; i < 3; ++i)
        if (!ParseSum(std::string_view(last).substr(SumsStart + i * SumWidth, SumWidth), stored[i]))
            return false;
    const auto sums = ChampionsChecksums(lines);
    if (!sums || sums->all != stored[0] || sums->odd != stored[1] || sums->third != stored[2])
        return false;
    const std::string& signature = lines[10];
    return static_cast<unsigned char>(signature[0]) == signature1 &&
           static_cast<unsigned char>(signature[1]) == signature2;
}

// For name "Ann" and score 1234567 the row is "Ann" plus nine blanks, a blank, then "999999": 19
// bytes. Negative scores are written as 0.
std::string ChampionRow(std::string_view name, int score) {
    std::string row(name.substr(0, ChampionNameWidth));
    row.resize(ChampionNameWidth, ' ');
    char field[16];
    std::snprintf(field, sizeof field, "%6d", std::clamp(score, 0, ChampionsMaxScore));
    return row + ' ' + field;
}

int ChampionRowScore(std::string_view row) {
    if (row.size() <= ChampionNameWidth + 1)
        return 0;
    std::string_view field = row.substr(ChampionNameWidth + 1, ChampionScoreWidth);
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A trailing non-digit, an empty field or a value too large for int all give 0.
    if (error != std::errc() || end != field.data() + field.size())
        return 0;
    return value;
}

std::string ChampionsLabel(const ChampionsLines& lines) {
    const std::string& last = lines[11];
    // Up to three bytes from index 6; a line of seven or eight bytes gives a shorter label.
    return last.size() > 6 ? last.substr(6, 3) : std::string();
}

std::optional<ChampionsLines> SplitChampionsLines(std::string_view bytes) {
    ChampionsLines lines;
    size_t count = 0;
    size_t start = 0;
    while (start < bytes.size() && count < lines.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        size_t stop = end;
        // Only one CR before the LF is removed, so CR LF and bare LF files split alike.
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines[count++] = std::string(bytes.substr(start, stop - start));
        start = next;
    }
    if (count < lines.size())
        return std::nullopt;
    return lines;
}

std::string JoinChampionsLines(const ChampionsLines& lines) {
    std::string bytes;
    // Every line, the last included, ends with CR LF, so LF-only input comes back with CR LF ends.
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}
