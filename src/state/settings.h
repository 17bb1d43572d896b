#pragma once
// The values of the settings file beside the program, held for the run. The language is not
// among them: it is held once, in state/language_index.h, and written with them.

#include <QString>

#include <string>

struct Settings {
    // Flags line.
    bool Registered = true; // start-up statistics already counted this copy
    bool Liked = true;      // "I like this game!" pressed
    bool PlayerIsMale = false;

    QString PlayerName;

    // Service addresses as the file keeps them, enciphered; the service session deciphers them.
    std::string WorldTopTenAddress;
    std::string StatAddress;

    // Defaults of the World Top Ten entry window.
    QString Nick = QStringLiteral("Incognito");
    QString Country = QStringLiteral("1-001");
    QString City = QStringLiteral("Moscow");
    QString Sex = QStringLiteral("M");

    Settings(); // the built-in addresses
};
