/*
 * Adds the error boxes to CheckChampionsFile and EnterChampion. A missing file gets the can't-find
 * message and any other failure the invalid-file one. Bad attributes only warn and leave the
 * result true.
 */
#include "game/champions_messages.h"

#include "platform/modal.h"
#include "ui/words.h"

namespace {

QString Quoted(const QString& fileName) {
    return QStringLiteral(" \"") + fileName + QStringLiteral("\"!");
}

} // namespace

bool ChampionsFileValid(const QString& fileName, ChampionsStatus& status,
                        const std::function<void()>& closeOwner) {
    const ChampionsFileCheck check = CheckChampionsFile(fileName, status);
    if (check != ChampionsFileCheck::Valid) {
        Modal::ErrorBox(W(check == ChampionsFileCheck::Missing ? WCantFindFile : WInvalidFile) +
                        Quoted(fileName));
        if (closeOwner)
            closeOwner();
        return false;
    }
    if (status.InvalidAttributes)
        Modal::ErrorBox(W(WFile) + QLatin1Char(' ') + fileName + QLatin1Char(' ') +
                        W(WInvalidAttributes));
    return true;
}

int InsertChampion(const QString& name, int score, const QString& fileName,
                   const ChampionsStatus& status) {
    const ChampionEntry entry = EnterChampion(name, score, fileName, status);
    // A failed write is only reported; the place found is returned regardless.
    if (entry.writeFailed)
        Modal::ErrorBox(W(WCantWriteFile));
    return entry.place;
}
