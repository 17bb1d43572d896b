#pragma once
// The settings file beside the program: sixteen Windows-1251 lines, eight pairs of a header
// line (never read back) and a value line.

#include <QString>

#include <cstdint>
#include <string_view>

inline const QString SettingsFileName = QStringLiteral("Zentiro.ini");

struct Settings {
    // Flags line.
    std::uint8_t Language = 0; // 0 English, 1 Russian
    bool Registered = true;    // start-up statistics already counted this copy
    bool Liked = true;         // "I like this game!" pressed
    bool PlayerIsMale = false;

    QString PlayerName;

    // Service addresses, enciphered as stored and deciphered for use.
    std::string WorldTopTenAddress;
    QString WorldTopTenAddressPlain;
    std::string StatAddress;
    QString StatAddressPlain;
    std::string ClubAddress; // not kept in the file; deciphered before each club request

    // Defaults of the World Top Ten entry window.
    QString Nick = QStringLiteral("Incognito");
    QString Country = QStringLiteral("1-001");
    QString City = QStringLiteral("Moscow");
    QString Sex = QStringLiteral("M");

    // From the path list: false while the World Top Ten is paused (or never asked).
    bool WorldTopTenOpen = false;

    Settings(); // the built-in addresses
};

// Reads the file as far as it goes; whatever is missing keeps its default. The addresses are
// deciphered in every case.
Settings ReadSettingsFile(const QString& path);
// Asks the path list whether the World Top Ten is paused and whether the addresses have moved;
// sets the club address to its built-in value or the moved one.
void ConsultPathList(Settings& settings, std::string_view pathListAddressEnc);
bool WriteSettingsFile(const QString& path, const Settings& settings);

// The program's own file: read from the program folder, path list consulted, language set.
Settings ReadSettings();
// Writes the program's own file with the current language; silently does nothing on failure.
void WriteSettings(const Settings& settings);
