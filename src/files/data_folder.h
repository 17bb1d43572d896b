#pragma once
// Where the program keeps its files: beside the executable, or in the per-user data folder.

#include <QString>

// The per-user data folder, "<XDG_DATA_HOME>/zentiro/" (XDG_DATA_HOME unset or relative:
// "~/.local/share").
QString UserDataFolder();

// Chooses the program folder once at start. A build or portable copy whose folder can be
// written keeps its executable's folder. An install (the initial champions file in
// "../share/zentiro" beside the executable's folder, none beside the executable) or a folder
// that cannot be written uses the per-user data folder, made owner-only, and copies the
// initial champions file there at the first start. Returns the folder chosen; when the data
// folder cannot be made either, the executable's folder as before.
QString SettleProgramFolder(const QString& championsFileName);
