#pragma once
// The champions file's byte format and checksums, free of Qt: the build's file maker uses the
// same code as the program.

#include <array>
#include <optional>
#include <string>
#include <string_view>

constexpr int ChampionsLineCount = 12;
constexpr int ChampionsRowCount = 10;
constexpr int ChampionNameWidth = 12;
constexpr int ChampionScoreWidth = 6;
constexpr int ChampionsMaxScore = 999999;

// The twelve lines as Windows-1251 bytes, without line ends.
using ChampionsLines = std::array<std::string, ChampionsLineCount>;

// Each sum is kept modulo 1000000 (six digits).
struct ChampionsSums {
    int all = 0;   // every summed byte
    int odd = 0;   // bytes at positions 1, 3, 5...
    int third = 0; // bytes at positions 3, 6, 9...
};

// Sums over lines 1 to 10 and the first two bytes of line 11; nullopt when line 11 is shorter.
std::optional<ChampionsSums> ChampionsChecksums(const ChampionsLines& lines);
// Replaces characters 11 to 28 of line 12 by the three sums, six digits each.
void StampChampionsChecksum(ChampionsLines& lines);
// Sums as stamped and line 11 starting with the two signature bytes.
bool ChampionsLinesValid(const ChampionsLines& lines, unsigned char signature1,
                         unsigned char signature2);

// A row: the name padded (or cut) to 12 bytes, a blank, the score right-aligned in 6.
// Scores above 999999 are stored as 999999.
std::string ChampionRow(std::string_view name, int score);
// The score field of a row (characters 14 to 19, leading blanks allowed); 0 when not a number.
int ChampionRowScore(std::string_view row);
// The distribution label: characters 7 to 9 of line 12.
std::string ChampionsLabel(const ChampionsLines& lines);

// Splits file bytes into lines (CR LF or LF); nullopt unless there are at least twelve.
std::optional<ChampionsLines> SplitChampionsLines(std::string_view bytes);
std::string JoinChampionsLines(const ChampionsLines& lines); // each line ended by CR LF
