/*
 * Reads, tests and rewrites the champions file in the program folder. Every function reads the
 * file afresh through ReadChampionsLines. ChampionsFileValid fills ChampionsStatus with the label
 * and the attribute verdict, and InsertChampion uses that status to decide whether it may write.
 * Rows are kept best first, so row 0 holds the top score and the last row the tenth.
 */
#include "game/champions_file.h"

#include "build_settings.h"
#include "platform/ansi_text.h"
#include "platform/files.h"
#include "platform/modal.h"
#include "ui/words.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString PathOf(const QString& fileName) {
    return ProgramFolder() + fileName;
}

QString Quoted(const QString& fileName) {
    return QStringLiteral(" \"") + fileName + QStringLiteral("\"!");
}

} // namespace

bool InvalidAttributeValue(int value) {
    // Example: 1 and 33 are refused, while 0, 8, 32 and 40 pass.
    return (value >= 1 && value <= 7) || (value >= 33 && value <= 39);
}

std::optional<ChampionsLines> ReadChampionsLines(const QString& fileName) {
    QFile file(PathOf(fileName));
    // Any open failure yields nullopt; otherwise the whole file is read at once and split into
    // rows.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return SplitChampionsLines(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool ChampionsFileValid(const QString& fileName, ChampionsStatus& status,
                        const std::function<void()>& closeOwner) {
    const QString path = PathOf(fileName);
    const QFileInfo info(path);
    // Existence is tested first, so a missing file and a damaged one get different messages. In
    // both cases closeOwner runs and the result is false.
    if (!info.exists() || !info.isFile()) {
        Modal::ErrorBox(W(WCantFindFile) + Quoted(fileName));
        if (closeOwner)
            closeOwner();
        return false;
    }
    const auto lines = ReadChampionsLines(fileName);
    if (!lines || !ChampionsLinesValid(*lines, kChampionsSignature1, kChampionsSignature2)) {
        Modal::ErrorBox(W(WInvalidFile) + Quoted(fileName));
        if (closeOwner)
            closeOwner();
        return false;
    }
    status.DistributionLabel = FromAnsi(ChampionsLabel(*lines));
    // Bad attributes only raise a warning: the result stays true, and InsertChampion later reads
    // this flag to skip the write.
    status.InvalidAttributes = InvalidAttributeValue(FileAttributeValue(path));
    if (status.InvalidAttributes)
        Modal::ErrorBox(W(WFile) + QLatin1Char(' ') + fileName + QLatin1Char(' ') +
                        W(WInvalidAttributes));
    return true;
}

int ChampionScores(const QString& fileName, int& firstScore) {
    // firstScore is reset first so that it is 0 when the file cannot be read.
    firstScore = 0;
    const auto lines = ReadChampionsLines(fileName);
    if (!lines)
        return 0;
    firstScore = ChampionRowScore((*lines)[0]);
    return ChampionRowScore((*lines)[ChampionsRowCount - 1]);
}

int InsertChampion(const QString& name, int score, const QString& fileName,
                   const ChampionsStatus& status) {
    auto read = ReadChampionsLines(fileName);
    if (!read)
        return 0;
    ChampionsLines lines = *read;
    const std::string row = ChampionRow(ToAnsi(name), score);
    // The score is read back from the built row, so the comparison uses the value exactly as the
    // file will hold it.
    const int stored = ChampionRowScore(row);

    int place = 0;
    // The loop takes the first row whose score is not above the new one, so ties place the
    // newcomer higher. With 500, 400, 300, a new 400 takes place 2.
    for (int p = 1; p <= ChampionsRowCount; ++p) {
        if (stored >= ChampionRowScore(lines[size_t(p - 1)])) {
            place = p;
            break;
        }
    }
    if (place == 0)
        return 0;
    // Rows shift down starting from the bottom, so none is overwritten before it moves; the old
    // tenth row drops out.
    for (int line = ChampionsRowCount; line > place; --line)
        lines[size_t(line - 1)] = lines[size_t(line - 2)];
    lines[size_t(place - 1)] = row;
    // The checksum is stamped after the rows change, so it covers the new order.
    StampChampionsChecksum(lines);

    // With bad attributes the place is still returned, even though nothing is written.
    if (!status.InvalidAttributes) {
        const std::string bytes = JoinChampionsLines(lines);
        if (!AtomicWriteFile(PathOf(fileName), QByteArray::fromStdString(bytes)))
            Modal::ErrorBox(W(WCantWriteFile));
    }
    return place;
}

TopChampion ReadTopChampion(const QString& fileName) {
    TopChampion top;
    const auto lines = ReadChampionsLines(fileName);
    if (!lines)
        return top;
    // The name is the first ChampionNameWidth bytes of the top row, converted from ANSI.
    top.Name = FromAnsi((*lines)[0].substr(0, ChampionNameWidth));
    top.ScoreText = QString::number(ChampionRowScore((*lines)[0]));
    return top;
}
