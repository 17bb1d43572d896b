#pragma once
// The champions file as the player meets it: its test and a new entry, with the error boxes
// of the word table.

#include "files/champions_file.h"

#include <QString>

#include <functional>

// The test, with its error boxes. On a missing or bad file closeOwner is called and the
// result is false; on success status is filled.
bool ChampionsFileValid(const QString& fileName, ChampionsStatus& status,
                        const std::function<void()>& closeOwner);
// Enters the result above every lower or equal score; the place 1..10, or 0. The file is
// rewritten unless its attributes forbid it ("Can`t write file!" when that fails).
int InsertChampion(const QString& name, int score, const QString& fileName,
                   const ChampionsStatus& status);
