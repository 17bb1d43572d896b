// The champions file: any bytes as the file, read by the program's reader, split into lines,
// checksummed and checked. An input starting with "*x" and a three-byte count stands for a
// file whose first line is the rest of the input repeated that many times, so that files of
// many megabytes stay small in the corpus.

#include "core/champions_checksum.h"
#include "files/champions_file.h"
#include "fuzz_check.h"
#include "platform/file_system.h"
#include "scratch_folder.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Replayed, a little above the 8.4 MiB at which 32-bit sums of 0xFF bytes overflow. Under the
// fuzzer, whose instrumentation makes each megabyte cost a good part of a second, much less.
#ifdef ZENTIRO_FUZZING
constexpr std::size_t MaxStretched = std::size_t(64) << 10;
#else
constexpr std::size_t MaxStretched = std::size_t(10) << 20;
#endif

std::string Stretched(std::string_view input) {
    const std::size_t count = static_cast<unsigned char>(input[2]) |
                              static_cast<unsigned char>(input[3]) << 8 |
                              static_cast<unsigned char>(input[4]) << 16;
    const std::string_view rest = input.substr(5);
    const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, lineEnd);
    std::string bytes;
    if (!line.empty()) {
        // Doubling copies within reserved room: fast for millions of repeats.
        const std::size_t total = line.size() * std::min(count, MaxStretched / line.size());
        bytes.reserve(total + rest.size());
        bytes.append(line.substr(0, total));
        while (bytes.size() < total)
            bytes.append(bytes.data(), std::min(bytes.size(), total - bytes.size()));
    }
    bytes.append(rest.substr(lineEnd));
    return bytes;
}

void CheckSums(const ChampionsSums& sums) {
    for (int sum : {sums.all, sums.odd, sums.third})
        FUZZ_CHECK(sum >= 0 && sum <= 999999);
}

void CheckLines(const ChampionsLines& lines) {
    const auto sums = ChampionsChecksums(lines);
    FUZZ_CHECK(sums.has_value() == (lines[10].size() >= 2));
    if (sums)
        CheckSums(*sums);
    (void)ChampionsLinesValid(lines, 90, 187);
    (void)ChampionsLabel(lines);
    for (int row = 0; row < ChampionsRowCount; ++row)
        (void)ChampionRowScore(lines[std::size_t(row)]);

    // Stamping makes any file with a signature line valid for its own signature bytes, and the
    // stamped file reads back as the same lines.
    ChampionsLines stamped = lines;
    StampChampionsChecksum(stamped);
    if (sums) {
        const auto signature1 = static_cast<unsigned char>(lines[10][0]);
        const auto signature2 = static_cast<unsigned char>(lines[10][1]);
        FUZZ_CHECK(ChampionsLinesValid(stamped, signature1, signature2));
    }
    const auto again = SplitChampionsLines(JoinChampionsLines(stamped));
    FUZZ_CHECK(again.has_value() && *again == stamped);
}

void CheckRow(std::string_view input) {
    if (input.size() < 4)
        return;
    const int score = static_cast<int>(static_cast<unsigned char>(input[0]) |
                                       static_cast<unsigned char>(input[1]) << 8 |
                                       static_cast<unsigned char>(input[2]) << 16) -
                      (1 << 20);
    const std::string row = ChampionRow(input.substr(3), score);
    FUZZ_CHECK(row.size() == ChampionNameWidth + 1 + ChampionScoreWidth);
    FUZZ_CHECK(ChampionRowScore(row) == std::clamp(score, 0, ChampionsMaxScore));
}

void ReadAsFile(const std::string& bytes) {
    static const std::filesystem::path folder = [] {
        std::filesystem::create_directories(ScratchFolder() / "game");
        SetProgramFolder(QString::fromStdString((ScratchFolder() / "game").string() + "/"));
        return ScratchFolder() / "game";
    }();
    WriteScratchFile(folder / "Zentiro.clb", reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     bytes.size());
    const auto lines = ReadChampionsLines(ChampionsFileName);
    FUZZ_CHECK(lines.has_value() == SplitChampionsLines(bytes).has_value());
    int first = -1;
    const int tenth = ChampionScores(ChampionsFileName, first);
    if (lines) {
        FUZZ_CHECK(first == ChampionRowScore((*lines)[0]));
        FUZZ_CHECK(tenth == ChampionRowScore((*lines)[9]));
    }
    (void)ReadTopChampion(ChampionsFileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const bool stretch = size >= 5 && input.substr(0, 2) == "*x";
    if (stretch) {
        // Only the sums see the size; one pass keeps these inputs quick enough to fuzz.
        if (const auto lines = SplitChampionsLines(Stretched(input))) {
            if (const auto sums = ChampionsChecksums(*lines))
                CheckSums(*sums);
        }
        return 0;
    }
    const std::string bytes(input);
    if (const auto lines = SplitChampionsLines(bytes))
        CheckLines(*lines);
    CheckRow(input);
    ReadAsFile(bytes);
    return 0;
}
