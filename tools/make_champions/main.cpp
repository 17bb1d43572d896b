// Writes the initial champions file: the ten rows of the build setting, the signature line
// and a stamped checksum line, with the same code the program checks it with.
//
//   make_champions <output file> <distribution label of 3 characters> <name=score> x 10

#include "build_settings_plain.h"
#include "core/champions_checksum.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// "name=score": a name of 1 to 12 characters and a score of 0 to 999999.
bool ParseRow(std::string_view text, std::string& name, int& score) {
    const auto separator = text.rfind('=');
    if (separator == std::string_view::npos || separator == 0 ||
        separator > size_t(ChampionNameWidth))
        return false;
    name = std::string(text.substr(0, separator));
    const std::string_view digits = text.substr(separator + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), score);
    return error == std::errc() && end == digits.data() + digits.size() && score >= 0 &&
           score <= ChampionsMaxScore;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 + ChampionsRowCount || std::string(argv[2]).size() != 3) {
        std::fprintf(stderr, "usage: make_champions <output file> <3-character label> "
                             "<name=score> x 10, best first\n");
        return 2;
    }
    ChampionsLines lines;
    int previous = ChampionsMaxScore;
    for (int i = 0; i < ChampionsRowCount; ++i) {
        std::string name;
        int score = 0;
        if (!ParseRow(argv[3 + i], name, score) || score > previous) {
            std::fprintf(stderr, "make_champions: row \"%s\" is not name=score in order\n",
                         argv[3 + i]);
            return 2;
        }
        previous = score;
        lines[size_t(i)] = ChampionRow(name, score);
    }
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
