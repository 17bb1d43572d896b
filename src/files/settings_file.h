#pragma once
// The settings file beside the program: sixteen Windows-1251 lines, eight pairs of a header
// line (never read back) and a value line.

#include "state/settings.h"

#include <QString>

#include <cstdint>
#include <string_view>

inline const QString SettingsFileName = QStringLiteral("Zentiro.ini");

// Reads the file as far as it goes; whatever is missing keeps its default. The language of the
// flags line goes to language when given.
Settings ReadSettingsFile(const QString& path, std::uint8_t* language = nullptr);
bool WriteSettingsFile(const QString& path, const Settings& settings, std::uint8_t language);

// The program's own file, read from the program folder; sets the language.
Settings ReadSettings();
// Writes the program's own file with the current language; silently does nothing on failure.
void WriteSettings(const Settings& settings);
