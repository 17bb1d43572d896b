#pragma once
// What the crash writer writes in its round n, and how a file on disk tells its round. Both
// the writer and the checks use these, so a file is "complete" when it is byte for byte what
// some round writes.

#include "core/club.h"
#include "state/settings.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace written {

// Long enough that a write takes more than one system call's worth of time.
inline QString Filler(long long n) {
    return QString::number(n).repeated(3);
}

inline Settings SettingsOf(long long n) {
    Settings s;
    s.Registered = n % 2 == 0;
    s.Liked = n % 3 == 0;
    s.PlayerIsMale = n % 5 == 0;
    s.PlayerName = QStringLiteral("Player ") + QString::number(n);
    s.WorldTopTenAddress = (QStringLiteral("wtt-") + Filler(n)).toStdString();
    s.StatAddress = (QStringLiteral("stat-") + Filler(n)).toStdString();
    s.Nick = QStringLiteral("N") + QString::number(n % 100000);
    s.City = QStringLiteral("C") + QString::number(n % 1000);
    s.Sex = n % 2 ? QStringLiteral("W") : QStringLiteral("M");
    return s;
}

inline std::uint8_t LanguageOf(long long n) {
    return std::uint8_t(n % 2);
}

// The round a settings file was written in, from its player line.
inline std::optional<long long> SettingsRound(const Settings& s) {
    const QString prefix = QStringLiteral("Player ");
    if (!s.PlayerName.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const long long n = s.PlayerName.mid(prefix.size()).toLongLong(&ok);
    return ok ? std::optional<long long>(n) : std::nullopt;
}

// Champions rows are at most twelve characters of name.
inline QString ChampionOf(long long n) {
    return QStringLiteral("W") + QString::number(n % 100000000000LL);
}

inline TZarnUser UserOf(long long n) {
    TZarnUser user;
    // Appended, not "literal" + string: GCC 12 warns wrongly about that form.
    user.Nick = std::string(1, 'u').append(std::to_string(n));
    user.PwC = std::string(1, 'p').append(std::to_string(n)).append(40, char('a' + n % 26));
    return user;
}

inline std::optional<long long> UserRound(const std::string& nick) {
    if (nick.size() < 2 || nick[0] != 'u')
        return std::nullopt;
    try {
        size_t used = 0;
        const long long n = std::stoll(nick.substr(1), &used);
        return used + 1 == nick.size() ? std::optional<long long>(n) : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace written
