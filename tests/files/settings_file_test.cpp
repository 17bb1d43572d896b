/*
 * Exercises reading and writing the sixteen-line settings file in a temporary folder. Each read
 * case starts from a complete Windows-1251 file, edits it, writes it with CR LF line ends and
 * compares every field read back against an expected Outcome. Reading keeps defaults for whatever
 * comes after the first value that stops it, while some bad values are only replaced and reading
 * goes on. The write tests check that lines come back byte for byte, that the second line's bytes
 * are as expected, that the current language index is used, and that a failed write keeps the old
 * file.
 */
#include "files/settings_file.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/file_system.h"
#include "state/language_index.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Address lines are stored enciphered with kEndpointKey. Plain reverses Enc and converts from
// ANSI, so expected addresses can be written as plain URLs.
std::string Enc(const std::string& plain) {
    return CipherEncode(plain, kEndpointKey);
}

QString Plain(const std::string& enciphered) {
    return FromAnsi(CipherDecode(enciphered, kEndpointKey));
}

// The sixteen lines of a complete file, as Windows-1251 bytes.
std::vector<std::string> CompleteLines() {
    // Even indexes are header lines and odd indexes are values: l[1] is the language and flags
    // line, l[3] the player name, l[5] the World Top Ten address, l[7] the nick, l[9] the country,
    // l[11] the city, l[13] the sex and l[15] the statistics address.
    return {"<# Any>",
            "1RL\xEC", // м
            "<# Player>",
            "\xC8\xE2\xE0\xED", // Иван
            "<# Server: Path>",
            Enc("http://wtt.example/top"),
            "<# Server: Nick>",
            "LongNickName_Extra",
            "<# Server: Country>",
            "2-051",
            "<# Server: City>",
            "Saint-Petersburg",
            "<# Server: Sex>",
            "W",
            "<# Server: Stat>",
            Enc("http://stat.example/s")};
}

// Every line gets CR LF, the last one included; the "trailing line end missing" case removes the
// final two bytes afterwards.
QByteArray Join(const std::vector<std::string>& lines) {
    QByteArray bytes;
    for (const std::string& line : lines)
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

struct Outcome {
    std::uint8_t language;
    bool registered, liked, male;
    QString name, nick, country, city, sex;
    QString worldTopTenPlain, statPlain;
};

class SettingsFileTest : public ::testing::Test {
protected:
    QString Path() const { return dir.filePath(SettingsFileName); }
    void WriteBytes(const QByteArray& bytes) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray FileBytes() const {
        QFile file(Path());
        // A missing file reads as empty bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, ReadsAsFarAsTheFileGoes) {
    const QString name = QStringLiteral(u"Иван");
    const QString wtt = QStringLiteral("http://wtt.example/top");
    const QString stat = QStringLiteral("http://stat.example/s");
    const QString builtInWtt = FromAnsi(CipherDecode(kWorldTopTenAddressEnc, kEndpointKey));
    const QString builtInStat = FromAnsi(CipherDecode(kStatAddressEnc, kEndpointKey));
    // A non-empty built-in address keeps the defaulted cases distinguishable from a cleared
    // address line.
    ASSERT_FALSE(builtInWtt.isEmpty());

    struct Case {
        const char* label;
        std::function<void(std::vector<std::string>&)> edit;
        Outcome expected;
    };
    // The 18-character nick is read as its first 12 characters and "Saint-Petersburg" as its first
    // 10, "Saint-Pete".
    const Outcome complete{1,       true,         true, true, name, "LongNickName",
                           "2-051", "Saint-Pete", "W",  wtt,  stat};
    // The result when reading stops before anything is taken: language 0, Registered and Liked
    // kept true, male false, and the built-in addresses.
    const Outcome untouched{0,       true,     true, false,      "",         "Incognito",
                            "1-001", "Moscow", "M",  builtInWtt, builtInStat};
    // Copies the outcome and applies one change, so each case states only how it differs.
    auto with = [](Outcome o, auto change) {
        change(o);
        return o;
    };
    const std::vector<Case> cases = {
        {"complete", [](auto&) {}, complete},
        {"trailing line end missing", [](auto&) {}, complete},
        {"15 lines", [](auto& l) { l.pop_back(); }, untouched},
        {"line 2 short", [](auto& l) { l[1] = "1RL"; }, untouched},
        {"flags cleared", [](auto& l) { l[1] = "0##\xE6"; },
         with(complete,
              [](Outcome& o) {
                  o.language = 0;
                  o.registered = o.liked = o.male = false;
              })},
        {"no address stops", [](auto& l) { l[5].clear(); },
         with(untouched,
              [&](Outcome& o) {
                  o.language = 1;
                  o.male = true;
                  o.name = name;
              })},
        {"empty nick stops", [](auto& l) { l[7].clear(); },
         with(untouched,
              [&](Outcome& o) {
                  o.language = 1;
                  o.male = true;
                  o.name = name;
                  o.worldTopTenPlain = wtt;
              })},
        {"continent 7 reads on", [](auto& l) { l[9] = "7-001"; },
         with(complete, [](Outcome& o) { o.country = "1-001"; })},
        {"entry 49 of continent 1 reads on", [](auto& l) { l[9] = "1-049"; },
         with(complete, [](Outcome& o) { o.country = "1-001"; })},
        {"entry 48 of continent 1 is valid", [](auto& l) { l[9] = "1-048"; },
         with(complete, [](Outcome& o) { o.country = "1-048"; })},
        {"country of 4 characters stops", [](auto& l) { l[9] = "1-01"; },
         with(complete,
              [&](Outcome& o) {
                  o.country = "1-001";
                  o.city = "Moscow";
                  o.sex = "M";
                  o.statPlain = builtInStat;
              })},
        {"bad sex letter", [](auto& l) { l[13].assign(1, 'x'); },
         with(complete, [](Outcome& o) { o.sex = "M"; })},
        {"empty stat address", [](auto& l) { l[15].clear(); },
         with(complete, [&](Outcome& o) { o.statPlain = builtInStat; })},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> lines = CompleteLines();
        c.edit(lines);
        QByteArray bytes = Join(lines);
        if (std::string_view(c.label) == "trailing line end missing")
            bytes.chop(2);
        WriteBytes(bytes);

        // Starts at 9, a value no case expects, so a read that never sets the language is caught.
        std::uint8_t language = 9;
        const Settings s = ReadSettingsFile(Path(), &language);
        const Outcome& e = c.expected;
        EXPECT_EQ(language, e.language);
        EXPECT_EQ(s.Registered, e.registered);
        EXPECT_EQ(s.Liked, e.liked);
        EXPECT_EQ(s.PlayerIsMale, e.male);
        EXPECT_EQ(s.PlayerName, e.name);
        EXPECT_EQ(s.Nick, e.nick);
        EXPECT_EQ(s.Country, e.country);
        EXPECT_EQ(s.City, e.city);
        EXPECT_EQ(s.Sex, e.sex);
        EXPECT_EQ(Plain(s.WorldTopTenAddress), e.worldTopTenPlain);
        EXPECT_EQ(Plain(s.StatAddress), e.statPlain);
    }
}

TEST_F(SettingsFileTest, MissingFileIsANewInstallation) {
    const Settings s = ReadSettingsFile(dir.filePath("absent.ini"));
    // The stored addresses equal the built-in enciphered constants unchanged.
    EXPECT_EQ(s.WorldTopTenAddress, std::string(kWorldTopTenAddressEnc));
    EXPECT_EQ(s.StatAddress, std::string(kStatAddressEnc));
    // Not yet counted, not yet liked: the flags a new file starts with.
    EXPECT_FALSE(s.Registered);
    EXPECT_FALSE(s.Liked);
    EXPECT_FALSE(s.PlayerIsMale);

    // A file that is there but short keeps the flags set, as before reading.
    WriteBytes("<# Any>\r\n");
    // A file with only its first line keeps Registered and Liked true, unlike the missing file
    // above.
    const Settings shortFile = ReadSettingsFile(Path());
    EXPECT_TRUE(shortFile.Registered);
    EXPECT_TRUE(shortFile.Liked);
}

TEST_F(SettingsFileTest, WritingGivesBackTheSameLines) {
    const QByteArray original = Join(CompleteLines());
    WriteBytes(original);
    std::uint8_t language = 0;
    const Settings s = ReadSettingsFile(Path(), &language);
    // City and nick were cut on reading; everything else comes back byte for byte.
    std::vector<std::string> expected = CompleteLines();
    // Indexes 7 and 11 are the nick and city values, expected back in their shortened form.
    expected[7] = "LongNickName";
    expected[11] = "Saint-Pete";
    ASSERT_TRUE(WriteSettingsFile(Path(), s, language));
    EXPECT_EQ(FileBytes(), Join(expected));
}

TEST_F(SettingsFileTest, SexFlagIsWindows1251OnDisk) {
    Settings s;
    s.Registered = false;
    s.Liked = true;
    s.PlayerIsMale = false;
    ASSERT_TRUE(WriteSettingsFile(Path(), s, 0));
    // Splitting on '\n' leaves the '\r' on each line. Index 1 is the flags line written for
    // language 0 with Registered false and Liked true.
    EXPECT_EQ(FileBytes().split('\n').value(1), QByteArray("0#L\xE6\r"));

    s.PlayerIsMale = true;
    ASSERT_TRUE(WriteSettingsFile(Path(), s, 1));
    const QList<QByteArray> lines = FileBytes().split('\n');
    EXPECT_EQ(lines.value(1), QByteArray("1#L\xEC\r"));
    // Sixteen CR LF endings split into 17 pieces, the last one empty.
    EXPECT_EQ(lines.size(), 17); // sixteen lines, each ended by CR LF
    EXPECT_EQ(lines.value(0), QByteArray("<# Any>\r"));
}

TEST_F(SettingsFileTest, ProgramFileUsesCurrentLanguage) {
    // WriteSettings writes into the program folder, here the temporary folder. Both the language
    // index and the folder are restored afterwards so other tests see neither.
    SetProgramFolder(dir.path());
    const std::uint8_t language = LanguageIndex();
    SetLanguageIndex(1);
    Settings s; // read in English
    WriteSettings(s);
    SetLanguageIndex(language);
    SetProgramFolder(QString());
    // The second line begins with the language digit, 1 here, as it does in the flags lines above.
    EXPECT_TRUE(FileBytes().startsWith("<# Any>\r\n1"));
}

TEST_F(SettingsFileTest, FailedWriteKeepsTheOldFile) {
    WriteBytes(Join(CompleteLines()));
    // With the fault injected the write reports failure, and the file still holds the complete
    // lines written before.
    SetWriteFaultForTests(true);
    EXPECT_FALSE(WriteSettingsFile(Path(), Settings(), 0));
    SetWriteFaultForTests(false);
    EXPECT_EQ(FileBytes(), Join(CompleteLines()));
}

} // namespace
