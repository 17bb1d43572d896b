/*
 * Checks the text table behind W(): a parameterised suite compares the listed entries word for
 * word in both languages, and the other tests check the "\n\r" line break, how SetLanguageIndex
 * stores its value, the explicit-language form of W(), and JoinLines. The fixture puts the global
 * language back to 0 after every test, because several tests switch it to 1.
 */
#include "ui/words.h"

#include <gtest/gtest.h>

namespace {

class WordsTest : public testing::Test {
protected:
    // The language index is global, so without this reset a test that leaves Russian selected
    // would change what W() returns in later tests, including the one that expects 0 on entry.
    void TearDown() override { SetLanguageIndex(0); }
};

struct WordCase {
    const Word* word;
    const char* english;
    const char* russian;
};

class WordEntries : public WordsTest, public testing::WithParamInterface<WordCase> {};

TEST_P(WordEntries, HoldExactTextsInBothLanguages) {
    const WordCase& c = GetParam();
    // Each language is set just before its lookup, so a case passes whichever language was current
    // when it started.
    SetLanguageIndex(0);
    EXPECT_EQ(W(*c.word), QString::fromUtf8(c.english));
    SetLanguageIndex(1);
    EXPECT_EQ(W(*c.word), QString::fromUtf8(c.russian));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WordEntries,
    testing::Values(
        WordCase{&WProductName, "Zentiro", "Зентиро"},
        WordCase{&WNewGame, "New Game", "Новая игра"}, WordCase{&WAbout, "About", "О программе"},
        WordCase{&WInvalidAttributes,
                 "has invalid attributes!\n\rThe work of the programm would be incorrect!",
                 "имеет неверные атрибуты!\n\rРабота программы будет некорректной!"},
        WordCase{&WCantWriteFile, "Can`t write file!", "Не могу записать файл!"},
        WordCase{&WOn, " on ", " на "}, WordCase{&WClubMembers, "Club members: ", "Членов клуба: "},
        WordCase{&WClubCaption, "CLUB \"ORVANTA\"", "КЛУБ \"ОРВАНТА\""},
        WordCase{&WChairmanLine, "Chairman of the club \"ORVANTA\" on the game",
                 "Председатель клуба \"ОРВАНТА\" по игре"},
        WordCase{&WThanksToAuthors,
                 "The program has been used by many graphics and sound fragments. Many thanks "
                 "to their authors.",
                 "В  программе  было  использовано много графических и звуковых фрагментов. "
                 "Большое спасибо их авторам."},
        WordCase{&WSexF, "F", "Ж"}, WordCase{&WAccNick, "Nick", "Ник"},
        WordCase{&WRefill, "Refill", "Пополнение счёта"},
        WordCase{&WInfoMayBeVisible, "This information may be visible to other club members.",
                 "Эта информация может быть видна другим членам клуба"},
        WordCase{&WRefreshPhoto, "Refresh photo", "Обновить фото"}));

TEST_F(WordsTest, InvalidAttributesBreaksWithLineFeedThenCarriageReturn) {
    const QString text = W(WInvalidAttributes);
    const qsizetype at = text.indexOf(u'\n');
    // indexOf gives -1 when there is no line feed; the assertion stops the test before at + 1
    // would be read.
    ASSERT_GT(at, 0);
    EXPECT_EQ(text.at(at + 1), u'\r');
    EXPECT_EQ(text.count(u'\n'), 1);
    EXPECT_EQ(text.count(u'\r'), 1);
}

TEST_F(WordsTest, LanguageStartsEnglishAndStoresOnlyZeroOrOne) {
    EXPECT_EQ(LanguageIndex(), 0);
    SetLanguageIndex(1);
    EXPECT_EQ(LanguageIndex(), 1);
    // The test expects an out-of-range index to fall back to 0 rather than be kept or clamped to
    // 1.
    SetLanguageIndex(2);
    EXPECT_EQ(LanguageIndex(), 0);
}

TEST_F(WordsTest, ExplicitLanguageIgnoresCurrentOne) {
    SetLanguageIndex(1);
    // With language 1 current, the second argument still picks English for 0 and Russian for 1.
    EXPECT_EQ(W(WOptions, 0), QStringLiteral("Options"));
    EXPECT_EQ(W(WOptions, 1), QStringLiteral("Настройки"));
}

TEST_F(WordsTest, JoinedMessagesBreakWithLineFeedThenCarriageReturn) {
    EXPECT_EQ(JoinLines(W(WCouldNotConnect), W(WRepeat)),
              QStringLiteral("Could not connect to server!\n\rRepeat?"));
    SetLanguageIndex(1);
    // JoinLines places "\n\r" between its two texts, in whatever language they were fetched.
    EXPECT_EQ(
        JoinLines(W(WGameOnRating), W(WReallyStartNewGame)),
        QStringLiteral("Идет игра на рейтинг!\n\rВы действительно хотите начать новую игру?"));
}

} // namespace
