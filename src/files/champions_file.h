#pragma once
// The champions file beside the program: ten best results guarded by checksums. The program
// never creates it; a missing or altered file stops the start (the game shows why).

#include "core/champions_checksum.h"
#include "state/program_state.h"

#include <QString>

#include <optional>

inline const QString ChampionsFileName = QStringLiteral("Zentiro.clb");

// Read-only, hidden or system set, with or without archive, and no other bit.
bool InvalidAttributeValue(int value);

// The file named in the program folder; nullopt when it cannot be read or is short.
std::optional<ChampionsLines> ReadChampionsLines(const QString& fileName);

enum class ChampionsFileCheck {
    Valid,   // status is filled: the distribution label and whether the attributes forbid writes
    Missing, // no such file (or not a plain file)
    Invalid, // unreadable, short, or its checksums or signature do not match
};
ChampionsFileCheck CheckChampionsFile(const QString& fileName, ChampionsStatus& status);

// The tenth score; the first one goes to firstScore. Both 0 when the file cannot be read.
int ChampionScores(const QString& fileName, int& firstScore);

struct ChampionEntry {
    int place = 0;            // 1..10, or 0 when the result is too low or the file unreadable
    bool writeFailed = false; // the table was to be rewritten and could not be
};
// Enters the result above every lower or equal score. The file is rewritten unless its
// attributes forbid it.
ChampionEntry EnterChampion(const QString& name, int score, const QString& fileName,
                            const ChampionsStatus& status);

TopChampion ReadTopChampion(const QString& fileName);
