/*
 * Reads, checks and rewrites the champions table kept in the program folder. Every reader goes
 * through ReadChampionsLines, which loads the whole file and splits it into rows kept best first.
 * CheckChampionsFile tests the signature and checksums and fills the status that EnterChampion
 * later consults. EnterChampion shifts the lower rows down, restamps the checksum and writes the
 * table back atomically.
 */
#include "files/champions_file.h"

#include "build_settings.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString PathOf(const QString& fileName) {
    return ProgramFolder() + fileName;
}

} // namespace

bool InvalidAttributeValue(int value) {
    return (value >= 1 && value <= 7) || (value >= 33 && value <= 39);
}

std::optional<ChampionsLines> ReadChampionsLines(const QString& fileName) {
    QFile file(PathOf(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return SplitChampionsLines(std::string_view(bytes.constData(), size_t(bytes.size())));
}

ChampionsFileCheck CheckChampionsFile(const QString& fileName, ChampionsStatus& status) {
    const QString path = PathOf(fileName);
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return ChampionsFileCheck::Missing;
    // The file name is passed again, not path, because ReadChampionsLines adds the program folder
    // itself.
    const auto lines = ReadChampionsLines(fileName);
    if (!lines || !ChampionsLinesValid(*lines, kChampionsSignature1, kChampionsSignature2))
        return ChampionsFileCheck::Invalid;
    status.DistributionLabel = FromAnsi(ChampionsLabel(*lines));
    // The attributes only mark the status: the file still counts as Valid, and EnterChampion skips
    // its write.
    status.InvalidAttributes = InvalidAttributeValue(FileAttributeValue(path));
    return ChampionsFileCheck::Valid;
}

int ChampionScores(const QString& fileName, int& firstScore) {
    firstScore = 0;
    const auto lines = ReadChampionsLines(fileName);
    if (!lines)
        return 0;
    firstScore = ChampionRowScore((*lines)[0]);
    return ChampionRowScore((*lines)[ChampionsRowCount - 1]);
}

ChampionEntry EnterChampion(const QString& name, int score, const QString& fileName,
                            const ChampionsStatus& status) {
    ChampionEntry entry;
    auto read = ReadChampionsLines(fileName);
    if (!read)
        return entry;
    ChampionsLines lines = *read;
    const std::string row = ChampionRow(ToAnsi(name), score);
    // The score is read back from the built row, so it is compared in the form the table actually
    // stores.
    const int stored = ChampionRowScore(row);

    int place = 0;
    // Takes the first row whose score is at most the new one, so a tie goes above the older
    // result. Example: rows 90, 80, 80 and a new 80 give place 2.
    for (int p = 1; p <= ChampionsRowCount; ++p) {
        if (stored >= ChampionRowScore(lines[size_t(p - 1)])) {
            place = p;
            break;
        }
    }
    if (place == 0)
        return entry;
    // Copies from the bottom up so no row is overwritten before it moves; the last row drops out.
    for (int line = ChampionsRowCount; line > place; --line)
        lines[size_t(line - 1)] = lines[size_t(line - 2)];
    lines[size_t(place - 1)] = row;
    // The rows changed, so the checksum is stamped again before the table is joined and written.
    StampChampionsChecksum(lines);

    // The place is reported even when the write is skipped, while the file keeps its old table.
    entry.place = place;
    if (!status.InvalidAttributes) {
        const std::string bytes = JoinChampionsLines(lines);
        entry.writeFailed = !AtomicWriteFile(PathOf(fileName), QByteArray::fromStdString(bytes));
    }
    return entry;
}

TopChampion ReadTopChampion(const QString& fileName) {
    TopChampion top;
    const auto lines = ReadChampionsLines(fileName);
    if (!lines)
        return top;
    top.Name = FromAnsi((*lines)[0].substr(0, ChampionNameWidth));
    top.ScoreText = QString::number(ChampionRowScore((*lines)[0]));
    return top;
}
