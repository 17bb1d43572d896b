/*
 * Checks country codes, flags, sex icons and the country list widgets against the strip images in
 * the resources. Codes are "C-EEE" strings parsed into a continent and an entry. Each flag is a 14
 * x 12 slice of its continent's strip. The list box paints each flag and name through its
 * delegate. The chooser ties a continent combo box to the list, and the tests check when its
 * CodeChosen signal fires and when it stays silent. Field and Expected build reference pictures by
 * painting with QPainter over an opaque grey field, so drawn results are compared as whole images.
 */
#include "ui/country_lists.h"

#include "core/countries.h"
#include "platform/canvas.h"
#include "platform/resources.h"
#include "ui/words.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Indexed by continent minus one: continent 1 uses the first name and continent 6 the last.
const char* const StripNames[] = {"ILEuro", "ILAsia", "ILNAme", "ILSAme", "ILOcea", "ILAfri"};

// Picture k of a continent's strip as the resource holds it.
QImage StripSlice(int continent, int entry) {
    // Entry k starts at x = 14·k, so entry 24 takes columns 336 to 349 and rows 0 to 11.
    // Converting to ARGB32 first keeps the alpha, so transparent pixels compare as transparent.
    return PngResourceImage(QLatin1String(StripNames[continent - 1]))
        .convertToFormat(QImage::Format_ARGB32)
        .copy(entry * 14, 0, 14, 12);
}

// An opaque grey field the size of a few flags.
QImage Field() {
    // The field is fully opaque, so anything drawn onto it blends into a known colour, and an
    // untouched field equals a fresh one.
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(90, 100, 110));
    return image;
}

// The picture blended over the field at (x, y), as it should look.
QImage Expected(const QImage& picture, int x, int y) {
    QImage image = Field();
    // The temporary painter is destroyed at the end of this statement, so the drawing is finished
    // before the image is returned.
    QPainter(&image).drawImage(x, y, picture);
    return image;
}

// Continent runs from 1 to 6, entry indexes that continent's strip, and name only labels failure
// messages.
struct FlagCase {
    int continent;
    int entry;
    const char* name;
};

// Some countries of every continent: first, last and a few between.
const FlagCase FlagCases[] = {
    {1, 0, "Unknown"},         {1, 1, "Russia"},
    {1, 24, "Italy"},          {1, 48, "United Kingdom"},
    {2, 10, "China"},          {2, 51, "Yemen"},
    {3, 9, "Canada"},          {3, 34, "USA"},
    {3, 35, "Virgin Islands"}, {4, 0, "Unknown"},
    {4, 3, "Brazil"},          {4, 14, "Venezuela"},
    {5, 2, "Australia"},       {5, 23, "Wallis and Futuna"},
    {6, 12, "Congo Republic"}, {6, 54, "Zimbabwe"},
};

// A valid code is one digit from 1 to 6, a dash, and exactly three ASCII digits naming an existing
// entry. Anything else parses to continent 1 and entry -1. For example, "1-049" fails because
// continent 1 ends at 48, and "4-015" fails because continent 4 ends at 14.
TEST(CountryCodes, ParseAcceptsOnlyExistingEntries) {
    struct Case {
        const char* code;
        int continent;
        int entry;
    };
    const Case cases[] = {
        {"1-001", 1, 1},   {"1-048", 1, 48}, {"6-054", 6, 54}, {"4-000", 4, 0},  {"1-049", 1, -1},
        {"6-055", 1, -1},  {"4-015", 1, -1}, {"7-001", 1, -1}, {"0-001", 1, -1}, {"1-01", 1, -1},
        {"1-0011", 1, -1}, {"1x001", 1, -1}, {"1-0a1", 1, -1}, {"", 1, -1},      {" 1-001", 1, -1},
        {"1--01", 1, -1},  {"2-+01", 1, -1},
    };
    for (const Case& c : cases) {
        const CountryCodeParts parts = ParseCountryCode(QString::fromLatin1(c.code));
        EXPECT_EQ(parts.continent, c.continent) << c.code;
        EXPECT_EQ(parts.entry, c.entry) << c.code;
    }
    // A digit that is not an ASCII digit.
    EXPECT_EQ(ParseCountryCode(QStringLiteral(u"١-001")).entry, -1);
}

TEST(CountryCodes, EveryEntryMakesACodeThatParsesBack) {
    // Entries are zero-padded to three digits. The loop then round-trips every entry of every
    // continent, entry 0 included.
    EXPECT_EQ(MakeCountryCode(3, 7), QStringLiteral("3-007"));
    EXPECT_EQ(MakeCountryCode(6, 54), QStringLiteral("6-054"));
    for (int continent = 1; continent <= 6; ++continent)
        for (int entry = 0; entry < CountryCount(continent); ++entry) {
            const CountryCodeParts parts = ParseCountryCode(MakeCountryCode(continent, entry));
            EXPECT_EQ(parts.continent, continent);
            EXPECT_EQ(parts.entry, entry);
        }
}

TEST(CountryFlags, EachCodeDrawsItsSliceOfTheContinentStrip) {
    for (const FlagCase& c : FlagCases) {
        const QImage slice = StripSlice(c.continent, c.entry);
        // ContinentFlag must equal the raw slice. DrawCountryFlag must match that slice painted at
        // (7, 5) over the same field, which checks both the blending and the position.
        EXPECT_EQ(ContinentFlag(c.continent, c.entry), slice) << c.name;
        QImage image = Field();
        Canvas canvas(&image);
        DrawCountryFlag(MakeCountryCode(c.continent, c.entry), 7, 5, canvas);
        EXPECT_EQ(image, Expected(slice, 7, 5)) << c.name;
    }
    // The strips hold different pictures: a wrong index would show.
    EXPECT_NE(ContinentFlag(1, 1), ContinentFlag(1, 0));
    // Neighbouring entries differ, so an off-by-one index would fail the comparisons above.
    EXPECT_NE(ContinentFlag(6, 54), ContinentFlag(6, 53));
}

TEST(CountryFlags, NothingForEntriesPastTheListOrBadCodes) {
    for (int continent = 1; continent <= 6; ++continent) {
        // The last entry, CountryCount - 1, still has a picture; CountryCount itself and -1 give a
        // null image.
        EXPECT_FALSE(ContinentFlag(continent, CountryCount(continent) - 1).isNull());
        EXPECT_TRUE(ContinentFlag(continent, CountryCount(continent)).isNull());
        EXPECT_TRUE(ContinentFlag(continent, -1).isNull());
    }
    EXPECT_TRUE(ContinentFlag(0, 1).isNull());
    EXPECT_TRUE(ContinentFlag(7, 1).isNull());

    // Each code is one past a continent's last entry, an unknown continent, or malformed. Drawing
    // any of them must leave the field untouched.
    for (const char* code : {"1-049", "2-052", "3-036", "4-015", "5-024", "6-055", "7-001", "0-000",
                             "1-01", "1x001", "#", "", "1-00a"}) {
        QImage image = Field();
        Canvas canvas(&image);
        DrawCountryFlag(QString::fromLatin1(code), 7, 5, canvas);
        EXPECT_EQ(image, Field()) << code;
    }
}

TEST(SexIcons, OnlyExactlyMIsTheMan) {
    const QImage man = PngResourceImage(QStringLiteral("FaceMan16"));
    const QImage woman = PngResourceImage(QStringLiteral("FaceWoman16"));
    // The two icons must look different, or the loop below could not tell which one was drawn.
    ASSERT_NE(Expected(man, 3, 4), Expected(woman, 3, 4));
    for (const char* sex : {"M", "W", "", "m", "F", "M ", "#"}) {
        QImage image = Field();
        Canvas canvas(&image);
        DrawSexIcon(QString::fromLatin1(sex), 3, 4, canvas);
        // Only the exact string "M" draws the man. Lowercase, a trailing space, an empty string
        // and other letters all draw the woman.
        EXPECT_EQ(image, Expected(QStringLiteral("M") == QLatin1String(sex) ? man : woman, 3, 4))
            << '"' << sex << '"';
    }
}

TEST(CountryFlags, PureRedShowsAsTheGivenColourAndNothingElseDoes) {
    QImage bitmap(3, 1, QImage::Format_RGB32);
    bitmap.setPixelColor(0, 0, QColor(255, 0, 0));
    bitmap.setPixelColor(1, 0, QColor(254, 0, 0));
    bitmap.setPixelColor(2, 0, QColor(255, 0, 1));
    // Only exactly 255,0,0 is replaced. Pixels one step off in red or in blue keep their own
    // colour.
    const QImage shown = ShowPureRedAs(bitmap, QColor(10, 20, 30));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(shown.pixelColor(1, 0), QColor(254, 0, 0));
    EXPECT_EQ(shown.pixelColor(2, 0), QColor(255, 0, 1));
}

// Distinct base and highlight colours let a painted item show whether it was drawn as selected.
// TearDown restores language 0 for the tests that follow.
class CountryListTest : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette palette = list.palette();
        palette.setColor(QPalette::Base, Background);
        palette.setColor(QPalette::Text, QColor(0, 0, 255));
        palette.setColor(QPalette::Highlight, Highlight);
        palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
        list.setPalette(palette);
        list.resize(205, 24);
    }
    void TearDown() override { SetLanguageIndex(0); }

    // Item k painted through the list's delegate into a 200 x 18 picture.
    QImage PaintedItem(int item, bool selected) {
        // Filled with black, so any pixel the delegate leaves unpainted stays black and cannot
        // match the brush.
        QImage image(200, 18, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state =
            QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
        // The delegate paints directly, with no view, so only its own drawing is tested.
        list.itemDelegate()->paint(&painter, option, list.model()->index(item, 0));
        return image;
    }

    const QColor Background{210, 240, 240};
    const QColor Highlight{0, 120, 215};
    CountryListBox list;
};

TEST_F(CountryListTest, EveryContinentListsItsEntriesInTableOrder) {
    // The spy must stay at zero, showing that FillCountryList sets the current index without
    // emitting currentIndexChanged.
    QSignalSpy changes(&list, &QComboBox::currentIndexChanged);
    for (int continent = 1; continent <= 6; ++continent) {
        list.FillCountryList(continent, 1);
        EXPECT_EQ(list.Continent(), continent);
        ASSERT_EQ(list.count(), CountryCount(continent));
        for (int k = 0; k < list.count(); ++k)
            EXPECT_EQ(list.itemText(k), QString::fromLatin1(CountryNames(continent, k).name));
        EXPECT_EQ(list.currentIndex(), 1);
        // count() is one past the last item, so its flag must be null.
        EXPECT_TRUE(list.ItemFlag(list.count()).isNull());
    }
    // Filling is not the player's choice.
    EXPECT_EQ(changes.count(), 0);

    list.FillCountryList(6, 54);
    EXPECT_EQ(list.currentText(), QStringLiteral("Zimbabwe"));
    // Entry 15 is past continent 4's entries 0 to 14, so no item is selected.
    list.FillCountryList(4, 15);
    EXPECT_EQ(list.currentIndex(), -1);
}

TEST_F(CountryListTest, ItemsShowTheFlagOnTheListColourThenTheName) {
    list.SetItemHeight(18);
    for (const FlagCase& c : FlagCases) {
        list.FillCountryList(c.continent, 0);
        for (bool selected : {false, true}) {
            const QColor brush = selected ? Highlight : Background;
            // The flag is expected at (2, 2). Opaque slice pixels must appear unchanged, and fully
            // transparent ones must show the row's brush. Partly transparent pixels are not
            // checked.
            const QImage item = PaintedItem(c.entry, selected);
            const QImage slice = StripSlice(c.continent, c.entry);
            bool sawOpaque = false;
            for (int y = 0; y < slice.height(); ++y)
                for (int x = 0; x < slice.width(); ++x) {
                    const QColor pixel = slice.pixelColor(x, y);
                    // Opaque flag pixels as they are; transparent ones in the list's colour.
                    const QColor expected = pixel.alpha() == 255 ? pixel : brush;
                    if (pixel.alpha() == 255 || pixel.alpha() == 0) {
                        EXPECT_EQ(item.pixelColor(2 + x, 2 + y), expected)
                            << c.name << ' ' << x << ',' << y;
                    }
                    sawOpaque = sawOpaque || pixel.alpha() == 255;
                }
            // This fails a slice that has no opaque pixels at all, which would otherwise pass
            // every comparison above.
            EXPECT_TRUE(sawOpaque) << c.name;
            // The rectangle is filled with the list's colour around the flag; the name begins
            // 8 pixels after it.
            for (int x : {0, 1, 16, 21})
                EXPECT_EQ(item.pixelColor(x, 8), brush) << c.name << ' ' << x;
            // Columns 0 to 1 lie left of the flag, which covers 2 to 15, and columns 16 to 21 form
            // the gap before the name. Row 0 lies above the flag.
            EXPECT_EQ(item.pixelColor(5, 0), brush);
            bool text = false;
            // Some pixel in columns 22 to 59 must differ from the brush, meaning the name was
            // drawn there.
            for (int y = 0; y < item.height(); ++y)
                for (int x = 22; x < 60; ++x)
                    text = text || item.pixelColor(x, y) != brush;
            EXPECT_TRUE(text) << c.name;
        }
    }
}

TEST_F(CountryListTest, ItemsHaveTheFixedHeight) {
    list.FillCountryList(1, 0);
    const QModelIndex index = list.model()->index(7, 0);
    // No SetItemHeight has run in this test, so 18 is the list's own default height.
    EXPECT_EQ(list.itemDelegate()->sizeHint(QStyleOptionViewItem(), index).height(), 18);
    list.SetItemHeight(20);
    EXPECT_EQ(list.itemDelegate()->sizeHint(QStyleOptionViewItem(), index).height(), 20);
}

// The open list drops below the box with a scroll bar and an ordinary number of rows, however
// long the continent's list, and shows the chosen country.
TEST_F(CountryListTest, OpenListShowsTwelveRowsBelowTheBoxAndScrolls) {
    // The list sits in a shown window so that the popup and the box have screen positions to
    // compare.
    QWidget window;
    window.resize(300, 200);
    list.setParent(&window);
    list.setGeometry(10, 20, 170, 26);
    list.SetItemHeight(18);
    window.show();
    for (const int continent : {6, 1, 4}) {
        // Choosing the last entry makes the popup scroll to bring it into view.
        const int chosen = CountryCount(continent) - 1;
        list.FillCountryList(continent, chosen);
        list.showPopup();
        QAbstractItemView* view = list.view();
        QWidget* popup = view->window();
        ASSERT_TRUE(popup->isVisible()) << continent;
        const int rows = std::min(CountryCount(continent), CountryListRows);
        // For 12 rows of 18 px, the viewport must be at least 216 px high and under 234 px.
        EXPECT_GE(view->viewport()->height(), rows * 18) << continent;
        EXPECT_LT(view->viewport()->height(), (rows + 1) * 18) << continent;
        EXPECT_EQ(view->verticalScrollBar()->isVisible(), CountryCount(continent) > rows)
            << continent;
        // Below the box, not over it.
        EXPECT_GE(popup->mapToGlobal(QPoint(0, 0)).y(),
                  list.mapToGlobal(QPoint(0, list.height())).y() - 1)
            << continent;
        EXPECT_TRUE(view->viewport()->rect().contains(
            view->visualRect(list.model()->index(chosen, 0)).center()))
            << continent;
        list.hidePopup();
    }
    // The list is a fixture member, so it is detached before the window is destroyed, which would
    // otherwise delete it as a child.
    list.setParent(nullptr);
}

class CountryChooserTest : public CountryListTest {
protected:
    QComboBox continents;
    // The chooser is declared after continents and receives pointers to it and to the base class's
    // list, both of which are built before it.
    CountryChooser chooser{&continents, &list};
    QStringList chosen;
    void SetUp() override {
        CountryListTest::SetUp();
        QObject::connect(&chooser, &CountryChooser::CodeChosen,
                         [this](const QString& code) { chosen << code; });
    }
};

TEST_F(CountryChooserTest, ShowsTheStoredCode) {
    struct Case {
        const char* code;
        int continentItem;
        const char* country;
    };
    // For an unknown code, the continent stays at its first item and the country is empty, yet
    // Code returns the stored text unchanged.
    const Case cases[] = {
        {"1-001", 0, "Russia"}, {"6-054", 5, "Zimbabwe"}, {"4-000", 3, "Unknown"},
        {"3-034", 2, "USA"},    {"9-999", 0, ""},         {"1-049", 0, ""},
    };
    for (const Case& c : cases) {
        chooser.ShowCode(QString::fromLatin1(c.code));
        EXPECT_EQ(continents.count(), 6);
        EXPECT_EQ(continents.currentIndex(), c.continentItem) << c.code;
        EXPECT_EQ(list.currentText(), QString::fromLatin1(c.country)) << c.code;
        EXPECT_EQ(chooser.Code(), QString::fromLatin1(c.code));
    }
    // ShowCode never emits CodeChosen.
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(CountryChooserTest, ContinentChoiceResetsTheCountryToUnknown) {
    chooser.ShowCode(QStringLiteral("1-001"));
    // Choosing continent item 2 fills the list with continent 3, selects entry 0 and emits
    // "3-000". Picking a country later emits again, so chosen ends up holding both codes.
    continents.setCurrentIndex(2);
    EXPECT_EQ(chooser.Code(), QStringLiteral("3-000"));
    EXPECT_EQ(list.Continent(), 3);
    EXPECT_EQ(list.count(), CountryCount(3));
    EXPECT_EQ(list.currentText(), QStringLiteral("Unknown"));

    list.setCurrentIndex(9);
    EXPECT_EQ(chooser.Code(), QStringLiteral("3-009"));
    EXPECT_EQ(list.currentText(), QStringLiteral("Canada"));
    EXPECT_EQ(chosen, (QStringList{"3-000", "3-009"}));
}

TEST_F(CountryChooserTest, InvalidCodeStaysUntilTheFirstChoice) {
    // An invalid stored code leaves no selection. Setting index -1 keeps the stored text and emits
    // nothing, while picking item 3 produces a code for continent 1.
    chooser.ShowCode(QStringLiteral("5-0x1"));
    EXPECT_EQ(list.currentIndex(), -1);
    // Clearing the selection is no choice of a country.
    list.setCurrentIndex(-1);
    EXPECT_EQ(chooser.Code(), QStringLiteral("5-0x1"));
    EXPECT_TRUE(chosen.isEmpty());
    list.setCurrentIndex(3);
    EXPECT_EQ(chooser.Code(), QStringLiteral("1-003"));
}

TEST_F(CountryChooserTest, ContinentNamesFollowTheLanguage) {
    // The texts are refreshed under language 1 and then 0, and each time compared with that
    // language's words from the table. None of this chooses a code.
    chooser.SetContinentTexts();
    const Word words[] = {WEurope, WAsia, WNorthAmerica, WSouthAmerica, WOceania, WAfrica};
    for (std::uint8_t language : {1, 0}) {
        SetLanguageIndex(language);
        chooser.SetContinentTexts();
        ASSERT_EQ(continents.count(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(continents.itemText(i), W(words[i], language));
    }
    EXPECT_TRUE(chosen.isEmpty());
}

} // namespace
