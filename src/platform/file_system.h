#pragma once
// The program's folder, Windows-style file attributes and crash-safe writes.

#include <QByteArray>
#include <QString>

// The folder of the program's own files (settings, champions), ending in "/": the one set
// (at start, by SettleProgramFolder), else the executable's folder; tests point it at a
// temporary one.
QString ProgramFolder();
void SetProgramFolder(const QString& folder); // empty restores the executable's folder

// Whether a file can be made in the folder, found by making and removing one: permission bits
// do not tell for root, read-only mounts or access lists.
bool FolderWritable(const QString& folder);

// Windows-style attribute value: read-only 1, hidden 2, system 4 (never on Linux),
// directory 16, archive 32 (a plain file that is not read-only still has it); -1 when missing.
// Hidden means a name starting with a dot.
int FileAttributeValue(const QString& path);

// Writes to a temporary file in the same folder, syncs it to disk and renames it over the
// target, then syncs the folder: whenever the program is killed or the machine stops, the
// file is the old one or the new one, never a part. ownerOnly makes the file readable by its
// owner only; otherwise a replaced file keeps its permissions. A link is followed.
bool AtomicWriteFile(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

// Test switch: every AtomicWriteFile fails half way through, as a full disk would.
void SetWriteFaultForTests(bool fault);
