/*
 * Tests of the champions file: ten rows of name and score, a signature line that starts with two
 * signature bytes, and a last line of ten characters followed by three six-digit sums.
 * StampChampionsChecksum writes those sums and ChampionsLinesValid checks them and the signature.
 * The file tests run in a temporary program folder. They read the messages shown through Modal's
 * history and count the close requests that validation makes through its callback.
 */
#include "game/champions_messages.h"

#include "build_settings.h"
#include "platform/file_system.h"
#include "platform/modal.h"
#include "ui/words.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The 700 in rows 3 and 4 gives a tie for the insert test. The text after the two signature bytes
// is not summed. The last line keeps ten characters, "ABCDEF", the label, then "x", so a
// three-letter label makes the prefix exactly ten.
ChampionsLines SampleLines(const std::string& label = "DST") {
    const int scores[ChampionsRowCount] = {900, 800, 700, 700, 500, 400, 300, 200, 100, 50};
    ChampionsLines lines;
    for (int i = 0; i < ChampionsRowCount; ++i)
        lines[size_t(i)] = ChampionRow("Row" + std::to_string(i + 1), scores[i]);
    lines[10] = std::string{char(kChampionsSignature1), char(kChampionsSignature2)} + " free text";
    lines[11] = "ABCDEF" + label + "x";
    StampChampionsChecksum(lines);
    return lines;
}

bool Valid(const ChampionsLines& lines) {
    return ChampionsLinesValid(lines, kChampionsSignature1, kChampionsSignature2);
}

// The stamp keeps the first ten characters of the last line and appends three zero-padded
// six-digit sums. Stamping again replaces them rather than adding more.
TEST(ChampionsChecksum, SumsOverRowsAndTwoSignatureBytes) {
    ChampionsLines lines;
    lines[10] = "\x01\x02 not summed";
    lines[11] = "0123456789";
    StampChampionsChecksum(lines);
    // Two bytes, 1 and 2: all 3, odd positions 1, positions divisible by 3 none.
    EXPECT_EQ(lines[11], "0123456789000003000001000000");

    lines[0] = "\x05\x07\x0b";
    StampChampionsChecksum(lines);
    // Bytes 5 7 11 1 2: all 26, odd 5+11+2 = 18, third 11.
    EXPECT_EQ(lines[11], "0123456789000026000018000011");
}

// Each byte of the rows and the signature line is raised by one in turn. Only the rows and the
// first two signature bytes are covered, so the change must break validity there and nowhere else.
TEST(ChampionsChecksum, StampedFileChecksAndEveryCoveredByteCounts) {
    const ChampionsLines good = SampleLines();
    ASSERT_TRUE(Valid(good));

    for (size_t line = 0; line < 11; ++line) {
        // The signature line counts only its two signature bytes. The free text after them can
        // change freely.
        const size_t covered = line < 10 ? good[line].size() : 2;
        for (size_t i = 0; i < good[line].size(); ++i) {
            ChampionsLines changed = good;
            changed[line][i] = char(changed[line][i] + 1);
            EXPECT_EQ(Valid(changed), i >= covered) << "line " << line + 1 << " byte " << i + 1;
        }
    }
}

TEST(ChampionsChecksum, DamagedChecksumOrSignatureLineIsInvalid) {
    const ChampionsLines good = SampleLines();
    auto changed = [&good](auto edit) {
        ChampionsLines lines = good;
        edit(lines);
        return lines;
    };
    // Index 12 is a digit of the first sum, and a length of 27 drops the last sum digit.
    EXPECT_FALSE(Valid(changed([](ChampionsLines& l) { l[11][12] = 'x'; })));
    EXPECT_FALSE(Valid(changed([](ChampionsLines& l) { l[11].resize(27); })));
    EXPECT_FALSE(Valid(changed([](ChampionsLines& l) { l[10] = "Z"; })));
    // A checksum line restamped after the signature changed still has the wrong signature.
    ChampionsLines resigned = good;
    resigned[10][1] = char(resigned[10][1] + 1);
    StampChampionsChecksum(resigned);
    EXPECT_FALSE(Valid(resigned));
    // With the altered byte passed as the expected second signature, the lines check out. So the
    // restamped sums are right and only the signature comparison rejects them.
    EXPECT_TRUE(ChampionsLinesValid(resigned, kChampionsSignature1,
                                    static_cast<unsigned char>(resigned[10][1])));
}

// A row is the name cut or padded to 12 characters, a space, then the score right-aligned in 6 and
// capped at 999999: 3 + 9 + 1 + 6 = 19 for "Ann". A score field that is not a clean number, or a
// row too short to hold one, reads as 0.
TEST(ChampionsChecksum, RowsHoldPaddedNameAndScore) {
    EXPECT_EQ(ChampionRow("Ann", 5), "Ann               5");
    EXPECT_EQ(ChampionRow("ThirteenChars", 999999), "ThirteenChar 999999");
    EXPECT_EQ(ChampionRow("Big", 1234567), "Big          999999");
    EXPECT_EQ(ChampionRowScore("Ann               5"), 5);
    EXPECT_EQ(ChampionRowScore("Ann          12x  "), 0);
    EXPECT_EQ(ChampionRowScore("short"), 0);
}

class ChampionsFileTest : public ::testing::Test {
protected:
    // Validation and insertion look for the file in the program folder, so it is pointed at the
    // temporary folder.
    void SetUp() override {
        SetProgramFolder(dir.path());
        Modal::ClearHistory();
    }
    void TearDown() override {
        // Write permission is restored so the read-only test's file can be removed with the
        // folder. The folder and the write fault are reset for the next test.
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner);
        SetProgramFolder(QString());
        SetWriteFaultForTests(false);
    }

    QString Path() const { return dir.filePath(ChampionsFileName); }
    void Install(const ChampionsLines& lines) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(JoinChampionsLines(lines)));
    }
    QByteArray Bytes() const {
        QFile file(Path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Counts each close request validation makes, instead of closing anything.
    bool Test(ChampionsStatus& status) {
        return ChampionsFileValid(ChampionsFileName, status, [this] { ++closeRequests; });
    }

    QTemporaryDir dir;
    int closeRequests = 0;
};

// A missing file gives a single error naming the file in quotes and one close request.
TEST_F(ChampionsFileTest, MissingFileStopsWithItsMessage) {
    ChampionsStatus status;
    EXPECT_FALSE(Test(status));
    EXPECT_EQ(closeRequests, 1);
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, "error");
    EXPECT_EQ(Modal::History()[0].text, W(WCantFindFile) + " \"Zentiro.clb\"!");
}

// Two damaged files: one with the first name byte changed, so the sums no longer match, and one
// cut to 150 bytes. Both give the same invalid-file message.
TEST_F(ChampionsFileTest, AlteredOrShortFileStopsWithItsMessage) {
    ChampionsLines edited = SampleLines();
    edited[0][0] = 'X';
    ChampionsLines cut = SampleLines();
    for (const QByteArray& bytes : {QByteArray::fromStdString(JoinChampionsLines(edited)),
                                    QByteArray::fromStdString(JoinChampionsLines(cut)).left(150)}) {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        Modal::ClearHistory();
        closeRequests = 0;
        ChampionsStatus status;
        EXPECT_FALSE(Test(status));
        EXPECT_EQ(closeRequests, 1);
        ASSERT_EQ(Modal::History().size(), 1u);
        EXPECT_EQ(Modal::History()[0].text, W(WInvalidFile) + " \"Zentiro.clb\"!");
    }
}

// Only the maker label sets MakerLabel. The top name comes back padded to 12 characters while the
// score text does not. ChampionScores returns the tenth score, 50, and writes the first, 900,
// through its argument.
TEST_F(ChampionsFileTest, GoodFileGivesLabelAndTopChampion) {
    Install(SampleLines(kMakerLabel));
    ChampionsStatus status;
    EXPECT_TRUE(Test(status));
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(Modal::History().empty());
    EXPECT_EQ(status.DistributionLabel, QString(kMakerLabel));
    EXPECT_TRUE(status.MakerLabel());
    EXPECT_FALSE(status.InvalidAttributes);

    Install(SampleLines("ABC"));
    EXPECT_TRUE(Test(status));
    EXPECT_FALSE(status.MakerLabel());

    const TopChampion top = ReadTopChampion(ChampionsFileName);
    EXPECT_EQ(top.Name, "Row1        ");
    EXPECT_EQ(top.ScoreText, "900");
    int first = 0;
    EXPECT_EQ(ChampionScores(ChampionsFileName, first), 50);
    EXPECT_EQ(first, 900);
}

// 700 and 701 both go to place 3, above the two older 700s. 50 ties the tenth and still enters at
// 10, while 49 gets place 0 and changes nothing. 1000000 takes place 1. After an insert the file
// stays valid, the rows below shift down by one, and the signature line and the ten-character
// prefix stay as they were.
TEST_F(ChampionsFileTest, InsertPlacesAboveTheOlderEqualScore) {
    struct Case {
        int score;
        int place;
    };
    for (const Case c :
         {Case{700, 3}, Case{900, 1}, Case{50, 10}, Case{49, 0}, Case{701, 3}, Case{1000000, 1}}) {
        SCOPED_TRACE(c.score);
        Install(SampleLines());
        ChampionsStatus status;
        ASSERT_TRUE(Test(status));
        const ChampionsLines before = *ReadChampionsLines(ChampionsFileName);

        EXPECT_EQ(InsertChampion(QStringLiteral("New"), c.score, ChampionsFileName, status),
                  c.place);
        const ChampionsLines after = *ReadChampionsLines(ChampionsFileName);
        EXPECT_TRUE(Valid(after));
        if (c.place == 0) {
            EXPECT_EQ(after, before);
            continue;
        }
        for (int p = 1; p < c.place; ++p)
            EXPECT_EQ(after[size_t(p - 1)], before[size_t(p - 1)]);
        EXPECT_EQ(after[size_t(c.place - 1)], ChampionRow("New", c.score));
        for (int p = c.place + 1; p <= ChampionsRowCount; ++p)
            EXPECT_EQ(after[size_t(p - 1)], before[size_t(p - 2)]); // the old tenth is gone
        EXPECT_EQ(after[10], before[10]);
        EXPECT_EQ(after[11].substr(0, 10), before[11].substr(0, 10));
    }
}

// The four letters are stored as four bytes. Then come 8 spaces of padding to 12, the separator
// space and "   950", right-aligned in 6, before the CR LF line end. Reading back turns the bytes
// into the same letters.
TEST_F(ChampionsFileTest, CyrillicNameIsStoredAsOneBytePerLetter) {
    Install(SampleLines());
    ChampionsStatus status;
    ASSERT_TRUE(Test(status));
    EXPECT_EQ(InsertChampion(QStringLiteral(u"Женя"), 950, ChampionsFileName, status), 1);
    EXPECT_TRUE(Bytes().startsWith("\xC6\xE5\xED\xFF"
                                   "            950\r\n"));
    EXPECT_EQ(ReadTopChampion(ChampionsFileName).Name, QStringLiteral(u"Женя        "));
}

// A read-only file is still accepted, with InvalidAttributes set and one message but no close
// request. An insert then reports its place, 1, yet the bytes stay untouched and no further
// message appears.
TEST_F(ChampionsFileTest, ReadOnlyFileIsShownButNeverWritten) {
    Install(SampleLines());
    const QByteArray original = Bytes();
    ASSERT_TRUE(QFile::setPermissions(Path(), QFile::ReadOwner | QFile::ReadGroup));
    ChampionsStatus status;
    EXPECT_TRUE(Test(status));
    EXPECT_TRUE(status.InvalidAttributes);
    EXPECT_EQ(closeRequests, 0);
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].text, W(WFile) + " Zentiro.clb " + W(WInvalidAttributes));

    Modal::ClearHistory();
    EXPECT_EQ(InsertChampion(QStringLiteral("New"), 999, ChampionsFileName, status), 1);
    EXPECT_EQ(Bytes(), original);
    EXPECT_TRUE(Modal::History().empty());
}

// With writes made to fail, the file keeps its old bytes and a single can't-write message is
// shown. The insert's returned place is not checked.
TEST_F(ChampionsFileTest, FailedWriteKeepsTheFileAndSaysSo) {
    Install(SampleLines());
    const QByteArray original = Bytes();
    ChampionsStatus status;
    ASSERT_TRUE(Test(status));
    SetWriteFaultForTests(true);
    InsertChampion(QStringLiteral("New"), 999, ChampionsFileName, status);
    SetWriteFaultForTests(false);
    EXPECT_EQ(Bytes(), original);
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].text, W(WCantWriteFile));
}

} // namespace
