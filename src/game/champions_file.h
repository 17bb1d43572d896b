#pragma once
// The champions file beside the program: ten best results guarded by checksums. The program
// never creates it; a missing or altered file stops the start.

#include "core/champions_checksum.h"
#include "state/program_state.h"

#include <QString>

#include <functional>
#include <optional>

inline const QString ChampionsFileName = QStringLiteral("Zentiro.clb");

// Read-only, hidden or system set, with or without archive, and no other bit.
bool InvalidAttributeValue(int value);

// The file named in the program folder; nullopt when it cannot be read or is short.
std::optional<ChampionsLines> ReadChampionsLines(const QString& fileName);

// The test, with its error boxes. On a missing or bad file closeOwner is called and the
// result is false; on success status is filled.
bool ChampionsFileValid(const QString& fileName, ChampionsStatus& status,
                        const std::function<void()>& closeOwner);
// The tenth score; the first one goes to firstScore. Both 0 when the file cannot be read.
int ChampionScores(const QString& fileName, int& firstScore);
// Enters the result above every lower or equal score; the place 1..10, or 0. The file is
// rewritten unless its attributes forbid it ("Can`t write file!" when that fails).
int InsertChampion(const QString& name, int score, const QString& fileName,
                   const ChampionsStatus& status);
TopChampion ReadTopChampion(const QString& fileName);
