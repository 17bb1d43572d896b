#pragma once
// The saved club user file "ZarnUser.zarn": header, nick and the enciphered password, in the
// folder above the program's, so sibling games of the club share one login.

#include <QString>

#include <string>

struct ClubValues;

// The file's path for a program folder ending in "/": its parent folder, or the folder itself
// when it is the root.
QString UserFilePathFor(const QString& programFolder);
QString UserFilePath();

// Clears both, then reads lines 2 and 3 (Windows-1251). False when the file is missing,
// cannot be opened (one retry) or its first line is not exactly "Zarn User File".
bool ReadUserFile(std::string& nick, std::string& pwc);
// Writes the header, Nick and PwC of the club user atomically, readable by its owner only;
// on success UserFileSaved becomes true. A failed write changes nothing.
bool WriteUserFile(ClubValues& club);
// Deletes the file if it is there; UserFileSaved becomes false when it is gone afterwards.
// True when the file is gone.
bool DeleteUserFile(ClubValues& club);
