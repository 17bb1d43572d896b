// Writes the initial champions file: ten made-up champions, the signature line and a stamped
// checksum line, with the same code the program checks it with.
//
//   make_champions <output file> <distribution label of 3 characters>

#include "build_settings_plain.h"
#include "game/champions_checksum.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct InitialRow {
    const char* name;
    int score;
};

constexpr InitialRow InitialRows[ChampionsRowCount] = {
    {"Aurora", 2500}, {"Felix", 2200},  {"Mirabel", 1900}, {"Orlando", 1600}, {"Celestine", 1300},
    {"Bruno", 1000},  {"Lucinda", 800}, {"Maxim", 600},    {"Odette", 400},   {"Timothy", 200},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[2]).size() != 3) {
        std::fprintf(stderr, "usage: make_champions <output file> <3-character label>\n");
        return 2;
    }
    ChampionsLines lines;
    for (int i = 0; i < ChampionsRowCount; ++i)
        lines[size_t(i)] = ChampionRow(InitialRows[i].name, InitialRows[i].score);
    lines[10] = std::string{char(kChampionsSignature1), char(kChampionsSignature2)} +
                " Zentiro 2.2 champions";
    lines[11] = std::string("ZNT22 ") + argv[2] + " ";
    StampChampionsChecksum(lines);
    if (!ChampionsLinesValid(lines, kChampionsSignature1, kChampionsSignature2)) {
        std::fprintf(stderr, "make_champions: the stamped file does not check\n");
        return 1;
    }

    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << JoinChampionsLines(lines);
        if (!out.flush()) {
            std::fprintf(stderr, "make_champions: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "make_champions: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
