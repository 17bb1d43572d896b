// What the language switch changes besides the word table: Qt's own texts (the standard boxes'
// Yes and No) and the face that draws the comic family, which in Russian draws whole lines
// without falling back to another face letter by letter.

#include "platform/fonts.h"
#include "state/language_index.h"
#include "ui/language_switch.h"
#include "ui/words.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

class LanguageSwitchTest : public testing::Test {
protected:
    void TearDown() override { SwitchLanguage(0); }
};

// A family name as the font database may spell it: any case, with its foundry when an
// installed copy of the face sits beside the embedded one.
QString Face(QString family) {
    family = family.toLower();
    const qsizetype foundry = family.indexOf(QStringLiteral(" ["));
    return foundry < 0 ? family : family.left(foundry);
}

const QString ComicNeue = QStringLiteral("comic neue");
const QString Cyrillic = Face(CyrillicFaceFamily);

// The faces the glyphs of the text come from, laid out in the font.
QSet<QString> FacesDrawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.insert(Face(run.rawFont().familyName()));
    return faces;
}

TEST_F(LanguageSwitchTest, StandardBoxesSpeakTheProgramsLanguage) {
    const auto yesNo = [] {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Zentiro"), W(WReallyStartNewGame),
                        QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text() + QLatin1Char('/') +
               box.button(QMessageBox::No)->text();
    };
    SwitchLanguage(0);
    EXPECT_EQ(yesNo(), QStringLiteral("&Yes/&No"));
    SwitchLanguage(1);
    EXPECT_EQ(yesNo(), QStringLiteral("&Да/&Нет"));
    SwitchLanguage(0);
    EXPECT_EQ(yesNo(), QStringLiteral("&Yes/&No"));
}

// Russian lines with digits, signs and Latin words, in the sizes and styles the windows use.
TEST_F(LanguageSwitchTest, RussianLinesAreDrawnWhollyInTheCyrillicFace) {
    SwitchLanguage(1);
    EXPECT_EQ(ComicFaceFamily(), CyrillicFaceFamily);
    const QString lines[] = {
        W(WClubMembers) + QStringLiteral("12"),
        W(WPlayGlobalRating),
        W(WInfoMayBeVisible),
        W(WAccNick) + QStringLiteral(": Vasya 12:05"),
        W(WYourTelegram),
        W(WReleaseDate),
        W(WClubCaption),
    };
    const struct {
        int height;
        bool bold;
        bool italic;
    } styles[] = {{16, false, false}, {20, true, false}, {13, true, true}, {40, true, false}};
    for (const auto& style : styles) {
        const QFont font = LayoutFont(ComicFamily, style.height, style.bold, style.italic);
        for (const QString& line : lines)
            EXPECT_EQ(FacesDrawing(line, font), QSet<QString>{Cyrillic})
                << line.toStdString() << " at " << style.height;
    }
}

TEST_F(LanguageSwitchTest, EnglishKeepsTheComicFaceAndBorrowsOnlyCyrillicLetters) {
    SwitchLanguage(0);
    EXPECT_EQ(ComicFaceFamily(), QStringLiteral("Comic Neue"));
    const QFont font = LayoutFont(ComicFamily, 20, true);
    EXPECT_EQ(FacesDrawing(W(WClubMembers) + QStringLiteral("12"), font), QSet<QString>{ComicNeue});
    // A Russian city in an English window: its letters from the Cyrillic face, not a plain sans.
    EXPECT_EQ(FacesDrawing(QStringLiteral(u"Москва 12"), font),
              (QSet<QString>{ComicNeue, Cyrillic}));
}

TEST_F(LanguageSwitchTest, FontsSetBeforeTheSwitchFollowItAndKeepTheirSize) {
    SwitchLanguage(0);
    QLabel label;
    label.setFont(LayoutFont(ComicFamily, 24, true));
    label.setText(W(WNewGame));
    label.show();
    EXPECT_EQ(Face(QFontInfo(label.font()).family()), ComicNeue);
    const int pixelSize = label.font().pixelSize();

    SwitchLanguage(1);
    label.setText(W(WNewGame));
    EXPECT_EQ(Face(QFontInfo(label.font()).family()), Cyrillic);
    EXPECT_EQ(FacesDrawing(label.text(), label.font()), QSet<QString>{Cyrillic});
    // A layout height means the same em size in both languages.
    EXPECT_EQ(LayoutFont(ComicFamily, 24, true).pixelSize(), pixelSize);

    SwitchLanguage(0);
    EXPECT_EQ(Face(QFontInfo(label.font()).family()), ComicNeue);
}

// Every letter of the Russian alphabet, the digits and the signs the texts use are in all four
// styles of the Cyrillic face, so nothing falls back to another face.
TEST_F(LanguageSwitchTest, CyrillicFaceHoldsEveryCharacterOfTheRussianTexts) {
    QString characters =
        QStringLiteral(u"ЁёАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя«»—–№");
    for (char16_t c = 0x20; c < 0x7f; ++c)
        characters += QChar(c);
    for (const bool bold : {false, true})
        for (const bool italic : {false, true}) {
            QFont font(CyrillicFaceFamily);
            font.setBold(bold);
            font.setItalic(italic);
            font.setPixelSize(20);
            const QRawFont raw = QRawFont::fromFont(font);
            ASSERT_EQ(Face(raw.familyName()), Cyrillic);
            for (const QChar c : characters)
                EXPECT_TRUE(raw.supportsCharacter(c))
                    << QString(c).toStdString() << (bold ? " bold" : "")
                    << (italic ? " italic" : "");
        }
}

} // namespace
