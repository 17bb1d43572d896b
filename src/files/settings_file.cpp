#include "files/settings_file.h"

#include "core/countries.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "state/language_index.h"

#include <QFile>

#include <vector>

namespace {

constexpr int LineCount = 16;
const QChar SmallEm(0x043C);  // "м": male
const QChar SmallZhe(0x0436); // "ж": female

// The file's lines as bytes, ended by CR LF (or LF alone); a last line without an end counts.
std::vector<std::string> ReadLines(const QString& path) {
    QFile file(path);
    // One retry: another program may hold the file for a moment.
    if (!file.open(QIODevice::ReadOnly) && !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? bytes.size() : end + 1;
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        lines.emplace_back(bytes.constData() + start, size_t(stop - start));
        start = next;
    }
    return lines;
}

// Steps through the value lines; returns at the first line that ends the reading.
void ReadValues(const std::vector<std::string>& lines, Settings& s, std::uint8_t& language) {
    auto line = [&lines](int number) { return FromAnsi(lines[size_t(number - 1)]); };

    const QString flags = line(2);
    if (flags.size() < 4)
        return;
    language = flags[0] == QLatin1Char('1') ? 1 : 0;
    s.Registered = flags[1] == QLatin1Char('R');
    s.Liked = flags[2] == QLatin1Char('L');
    s.PlayerIsMale = flags[3] == SmallEm;

    s.PlayerName = line(4);

    if (lines[5].empty())
        return;
    s.WorldTopTenAddress = lines[5];

    const QString nick = line(8);
    if (nick.isEmpty())
        return;
    s.Nick = nick.left(12);

    const std::string& country = lines[9];
    if (country.size() != 5)
        return;
    if (ValidCountryCode(country))
        s.Country = FromAnsi(country);

    const QString city = line(12);
    if (city.isEmpty())
        return;
    s.City = city.left(10);

    const QString sex = line(14);
    if (sex.isEmpty())
        return;
    s.Sex = sex.left(1);
    if (s.Sex != QLatin1String("M") && s.Sex != QLatin1String("W"))
        s.Sex = QStringLiteral("M");

    if (lines[15].empty())
        return;
    s.StatAddress = lines[15];
}

} // namespace

Settings ReadSettingsFile(const QString& path, std::uint8_t* language) {
    Settings s;
    std::uint8_t readLanguage = 0;
    // No file yet: a new installation, whose flags are the file's own defaults ("0##ж"), so
    // its first start is reported as one and a like is still to come.
    if (!QFile::exists(path)) {
        s.Registered = false;
        s.Liked = false;
    }
    const std::vector<std::string> lines = ReadLines(path);
    // A short file is not used at all.
    if (lines.size() >= LineCount)
        ReadValues(lines, s, readLanguage);
    if (language)
        *language = readLanguage;
    return s;
}

bool WriteSettingsFile(const QString& path, const Settings& s, std::uint8_t language) {
    QString flags = QStringLiteral("0##") + SmallZhe;
    if (language == 1)
        flags[0] = QLatin1Char('1');
    if (s.Registered)
        flags[1] = QLatin1Char('R');
    if (s.Liked)
        flags[2] = QLatin1Char('L');
    if (s.PlayerIsMale)
        flags[3] = SmallEm;

    const std::string lines[LineCount] = {
        "<# Any>",
        ToAnsi(flags),
        "<# Player>",
        ToAnsi(s.PlayerName),
        "<# Server: Path>",
        s.WorldTopTenAddress,
        "<# Server: Nick>",
        ToAnsi(s.Nick),
        "<# Server: Country>",
        ToAnsi(s.Country),
        "<# Server: City>",
        ToAnsi(s.City),
        "<# Server: Sex>",
        ToAnsi(s.Sex),
        "<# Server: Stat>",
        s.StatAddress,
    };
    QByteArray bytes;
    for (const std::string& line : lines) {
        // A line break inside a value would shift every later line.
        for (char c : line)
            bytes.append(c == '\r' || c == '\n' ? ' ' : c);
        bytes.append("\r\n");
    }
    return AtomicWriteFile(path, bytes);
}

Settings ReadSettings() {
    std::uint8_t language = 0;
    Settings s = ReadSettingsFile(ProgramFolder() + SettingsFileName, &language);
    SetLanguageIndex(language);
    return s;
}

void WriteSettings(const Settings& settings) {
    WriteSettingsFile(ProgramFolder() + SettingsFileName, settings, LanguageIndex());
}
