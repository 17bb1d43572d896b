// The "My results" and "Top 10" tabs: the rating text, the painted tables at their places and
// the refresh buttons' requests, against a club service in the process.

#include "club/results_tabs.h"

#include "build_settings.h"
#include "club/account_window.h"
#include "club/tab_drawing.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/picture_box.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/image_checks.h"
#include "support/test_http_server.h"
#include "ui/skinned_button.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTabWidget>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

// Each case is checked twice, first with the C library and Qt both on the "C" locale and then with
// both on comma locales, so FormatRating's text must not follow either process-wide setting.
TEST(FormatRating, ThreeDecimalsAfterACommaInEveryLocale) {
    struct Case {
        double rating;
        const char* text;
    };
    // The cases trace the rounding to three decimals: 3.14159 gives 3,142. 0.0004 and -0.0001 give
    // 0,000 with no minus sign. 99999.9996 carries into 100000,000. The exact binary halves 1.0625
    // and 1.1875 give 1,062 and 1,188, so a tie goes to the even last digit.
    const Case cases[] = {
        {0, "0,000"},       {7, "7,000"},       {12.5, "12,500"},   {3.14159, "3,142"},
        {251.5, "251,500"}, {100.1, "100,100"}, {0.0004, "0,000"},  {-2.5, "-2,500"},
        {1.0625, "1,062"},  {1.1875, "1,188"},  {-0.0001, "0,000"}, {99999.9996, "100000,000"},
    };
    // The C library's and Qt's separator are both switched to a comma where the system has
    // such a locale; Qt's always can be.
    const char* commaLocales[] = {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"};
    // Qt's default locale is saved and restored at the end; the C library's is simply put back to
    // "C".
    const QLocale savedQt;
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma locale" : "point locale");
        // Both locales are reset at the start of every pass, so the point pass runs on a plain
        // point locale.
        std::setlocale(LC_NUMERIC, "C");
        QLocale::setDefault(QLocale::c());
        if (comma) {
            // The names are tried in order and the first one the system knows wins; if none
            // exists, the C library stays on "C" and only Qt's default carries the comma.
            for (const char* name : commaLocales)
                if (std::setlocale(LC_NUMERIC, name))
                    break;
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        }
        for (const Case& c : cases)
            EXPECT_EQ(FormatRating(c.rating).toStdString(), c.text) << c.rating;
    }
    // Put both locales back so later tests format numbers as before.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(savedQt);
}

// Strong red text pixels, told from the bands (whose green never drops below 100) and from
// the shadows and borders (half red).
bool TextPixel(const QImage& picture, int x, int y) {
    // A pixel counts as text only when it is strongly red with low green and blue; the thresholds
    // leave out the bands and the half-red borders.
    const QColor c = picture.pixelColor(x, y);
    return c.red() >= 200 && c.green() <= 80 && c.blue() <= 80;
}

// Horizontal extent of the text in a box, or nothing when the box holds no text.
std::optional<std::pair<int, int>> TextExtent(const QImage& picture, int x1, int y1, int x2,
                                              int y2) {
    // The box is half-open, x1..x2-1 by y1..y2-1. The extent starts inverted, so a box with no
    // text pixel keeps right < left; for example, 11..350 leaves left 350 and right 10, which
    // gives nullopt.
    int left = x2, right = x1 - 1;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            if (TextPixel(picture, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    if (right < left)
        return std::nullopt;
    return std::pair{left, right};
}

// Runs a club service in the process that answers every POST to /club with a canned body chosen by
// request kind, and records the kinds in the order they arrive.
class ResultsTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler runs on the server's thread, so the kind list and the answer map are only
        // touched under the mutex. A kind with no canned answer gets an empty body.
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            const std::string kind = ClubRequestKind(req.body);
            kinds.push_back(kind);
            const auto answer = answers.find(kind);
            res.set_content(answer == answers.end() ? std::string() : answer->second, "text/html");
        });
        ServeClubPathList(server);
        server.Start();
        session = ClubSessionOf(server, program);
        // The window is built on the fixture's program state and session. The requests it makes
        // while opening are drained at once, so each test sees only the kinds its own clicks
        // cause.
        window = new TFAcc1(program, *session);
        TakeKinds(); // the reads of the window's opening
    }
    void TearDown() override {
        delete window;
        // The language index is put back to the first one so later tests start from it.
        SetLanguageIndex(0);
    }

    // Swapping under the lock hands back the recorded kinds and leaves the list empty for the next
    // check.
    std::vector<std::string> TakeKinds() {
        std::lock_guard lock(mutex);
        std::vector<std::string> taken;
        taken.swap(kinds);
        return taken;
    }
    // Replaces the canned body for one kind; it takes effect from the next request of that kind.
    void Answer(const std::string& kind, const std::string& text) {
        std::lock_guard lock(mutex);
        answers[kind] = text;
    }

    // Sets the logged-in state and the credentials directly, without any request to the service.
    void LogIn() {
        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = "Vera";
        club.ClubUser.Pw = "secret";
    }
    TZarnSuperButton* Button(const char* name) const {
        return window->findChild<TZarnSuperButton*>(QString::fromLatin1(name));
    }
    // The tab is refreshed so it repaints from the current state, and the picture is deep-copied
    // so later paints cannot change what the test inspects.
    QImage ResultsPicture() {
        window->TabSheet2()->refresh();
        return window->ImageN(TFAcc1::TabResults)->Picture().copy();
    }
    QImage TopTenPicture() {
        window->TabSheet3()->refresh();
        return window->ImageN(TFAcc1::TabTopTen)->Picture().copy();
    }
    // A top ten of n members, alternating sexes and two countries.
    void FillTopTen(int n) {
        ClubValues& club = program.Club;
        club.ClubTop10 = ClubTop10Rows{};
        for (int i = 0; i < n; ++i) {
            TZarnTop10& row = club.ClubTop10[size_t(i)];
            row.Nick = "Player" + std::to_string(i + 1);
            row.City = i % 2 ? "Lima" : "Kazan";
            row.Country = i % 2 ? "4-010" : "1-001";
            row.Sex = i % 2 ? "W" : "M";
            row.Rating = 300.0 - 11.25 * i;
        }
        club.Top10Ok = true;
    }

    TestHttpServer server;
    std::mutex mutex;
    std::vector<std::string> kinds;
    // The default top ten holds two members, Ann and then Bob, so only the first two rows get
    // data.
    std::map<std::string, std::string> answers{
        {"top10", "$1 Ann Kazan Russia 1-001 W 251.5*$2 Bob Lima Peru 4-010 M 104*"},
        {"record", "$3 180 103.25 0 #$"},
        {"place", "$3$"},
    };
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    TFAcc1* window = nullptr;
};

// Both refresh buttons share one place at the foot of their tab: they have no caption, their glyph
// sits at the bottom and GrayDis is off. Each is a child of its own tab's sheet.
TEST_F(ResultsTabsTest, RefreshButtonsSitAtTheFootWithTheirPicture) {
    for (const char* name : {"ButtonRef2", "ButtonRef3"}) {
        SCOPED_TRACE(name);
        TZarnSuperButton* button = Button(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(325, 400, 54, 45));
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->Glyph().isNull());
        EXPECT_EQ(button->Layout(), TButtonLayout::blGlyphBottom);
        EXPECT_FALSE(button->GrayDis());
    }
    EXPECT_EQ(Button("ButtonRef2")->parentWidget(), window->TabSheet(TFAcc1::TabResults));
    EXPECT_EQ(Button("ButtonRef3")->parentWidget(), window->TabSheet(TFAcc1::TabTopTen));
}

// The table has six bands 55 pixels high starting at y = 60. Each label starts near x = 21. A
// value is right-aligned near x = 680. A failed read shows one text centred near x = 521, the
// middle of the value column 351..692. A sign-out after a good read leaves the value cells empty.
// The first row's value shows in every case.
TEST_F(ResultsTabsTest, ResultsTableShowsValuesOnlyWhenLoggedInAndRead) {
    enum class Values { Right, Empty, NoConnect };
    struct Case {
        const char* label;
        bool loggedIn;
        bool readOk;
        Values values;
    };
    const Case cases[] = {
        {"logged in, read", true, true, Values::Right},
        {"signed out after a read", false, true, Values::Empty},
        {"logged in, failed read", true, false, Values::NoConnect},
        {"never read", false, false, Values::NoConnect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from fresh club values so no flag carries over from the previous case.
        program.Club = ClubValues{};
        if (c.loggedIn)
            LogIn();
        else
            program.Club.ClubUser.Nick = "Vera"; // the nick stays after signing out
        program.Club.GameRecordOk = c.readOk;
        program.Club.ClubGame.Rating = 103.25;
        program.Club.ClubGame.Place = 3;
        program.Club.ClubGame.Kon = 12;
        program.Club.ClubGame.Best = 180;
        const QImage picture = ResultsPicture();

        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            // Bands alternate from yellow on even rows to red on odd rows, each fading to white
            // over 55 pixel rows; the column borders at x = 10, 350 and 692 are dark red.
            const int top = 60 + 55 * i;
            // The band's first row and the shared cell borders.
            EXPECT_EQ(picture.pixelColor(200, top + 1),
                      GradientRowColor(i % 2 ? QColor(255, 100, 100) : QColor(255, 255, 100),
                                       Qt::white, 1, 55));
            for (const int x : {10, 350, 692})
                EXPECT_EQ(picture.pixelColor(x, top + 20), QColor(128, 0, 0)) << x;
            const auto label = TextExtent(picture, 11, top + 2, 350, top + 54);
            ASSERT_TRUE(label);
            EXPECT_NEAR(label->first, 21, 2);
            const auto value = TextExtent(picture, 351, top + 2, 692, top + 54);
            // Row 0 is always expected to show its value, whatever the login and read state.
            const Values shown = i == 0 ? Values::Right : c.values;
            switch (shown) {
            case Values::Right:
                ASSERT_TRUE(value);
                EXPECT_NEAR(value->second, 680, 3);
                break;
            case Values::Empty:
                EXPECT_FALSE(value);
                break;
            case Values::NoConnect:
                ASSERT_TRUE(value);
                EXPECT_NEAR((value->first + value->second) / 2, 521, 4);
                break;
            }
        }
        // The badges at the foot.
        EXPECT_EQ(picture.pixelColor(28, 420), QColor(255, 0, 0));
    }
}

// The reference picture is a top ten that was read but holds no members. Data rows are 30 pixels
// high starting at y = 90. The flag and the face sit in the columns 250..300 and 300..350, and the
// dark-red borders are at x = 10, 50, 250, 300, 350, 550 and 692.
TEST_F(ResultsTabsTest, TopTenRowsFullShortAndFailed) {
    // Blank data rows, as a read top ten without members paints them.
    program.Club.ClubTop10 = ClubTop10Rows{};
    program.Club.Top10Ok = true;
    const QImage blank = TopTenPicture();

    struct Case {
        const char* label;
        int members;
        bool readOk;
    };
    for (const Case& c : {Case{"full top ten", 10, true}, Case{"three members", 3, true},
                          Case{"failed read", 10, false}}) {
        SCOPED_TRACE(c.label);
        FillTopTen(c.members);
        program.Club.Top10Ok = c.readOk;
        const QImage picture = TopTenPicture();
        // The title and the header above y = 91 must not change with the data.
        EXPECT_TRUE(SameIn(picture, blank, QRect(0, 0, 702, 91))) << "title and header";
        for (int i = 1; i <= 10; ++i) {
            SCOPED_TRACE(i);
            const int top = 60 + 30 * i;
            const QColor bandTop = i % 2 ? QColor(100, 255, 100) : QColor(255, 255, 100);
            EXPECT_EQ(picture.pixelColor(252, top + 1),
                      GradientRowColor(bandTop, Qt::white, 1, 30));
            for (const int x : {10, 50, 250, 300, 350, 550, 692})
                EXPECT_EQ(picture.pixelColor(x, top + 15), QColor(128, 0, 0)) << x;

            // Only a good read's filled rows get a flag and a face; a failed read paints neither
            // in any row.
            const bool shown = c.readOk && i <= c.members;
            const QRect flag(268, 70 + 30 * i, 14, 12), face(318, 68 + 30 * i, 16, 16);
            EXPECT_EQ(!SameIn(picture, blank, flag), shown);
            EXPECT_EQ(!SameIn(picture, blank, face), shown);
            const auto number = TextExtent(picture, 11, top + 2, 50, top + 29);
            const auto nick = TextExtent(picture, 51, top + 2, 250, top + 29);
            const auto city = TextExtent(picture, 351, top + 2, 550, top + 29);
            const auto rating = TextExtent(picture, 551, top + 2, 692, top + 29);
            // A failed read puts one text in every row, centred near x = 150 in the nick column,
            // and leaves the number, city and rating columns empty.
            if (!c.readOk) {
                ASSERT_TRUE(nick);
                EXPECT_NEAR((nick->first + nick->second) / 2, 150, 4);
                EXPECT_FALSE(number || city || rating);
            } else if (shown) {
                ASSERT_TRUE(number && nick && city && rating);
                EXPECT_NEAR((number->first + number->second) / 2, 30, 3);
                EXPECT_NEAR(nick->first, 56, 2);
                EXPECT_NEAR(city->first, 356, 2);
                EXPECT_NEAR(rating->second, 685, 3);
            } else {
                // A row past the last member must look exactly like the reference's blank row.
                EXPECT_TRUE(SameIn(picture, blank, QRect(10, top, 683, 31)));
            }
        }
    }
    // Man and woman show different faces.
    FillTopTen(2);
    const QImage twoSexes = TopTenPicture();
    EXPECT_NE(twoSexes.copy(318, 98, 16, 16), twoSexes.copy(318, 128, 16, 16));
}

// While logged out, a click sends nothing and leaves the flag false. While logged in, it reads the
// record and then the place, in that order, and stores the values from the canned answers.
TEST_F(ResultsTabsTest, RefreshOfResultsReadsOnlyWhileLoggedIn) {
    program.Club.GameRecordOk = false;
    window->TabSheet2()->ButtonRef2()->click();
    EXPECT_TRUE(TakeKinds().empty());
    EXPECT_FALSE(program.Club.GameRecordOk);

    LogIn();
    window->TabSheet2()->ButtonRef2()->click();
    EXPECT_EQ(TakeKinds(), (std::vector<std::string>{"record", "place"}));
    EXPECT_TRUE(program.Club.GameRecordOk);
    EXPECT_EQ(program.Club.ClubGame.Best, 180);
    EXPECT_EQ(program.Club.ClubGame.Place, 3);
    const QImage read = window->ImageN(TFAcc1::TabResults)->Picture().copy();
    // The box 117..169 is the band of row 1, starting at 60 + 55 + 2.
    EXPECT_TRUE(TextExtent(read, 351, 117, 692, 169)) << "the nick is shown";

    // A failed place read is what the flag keeps.
    Answer("place", "");
    window->TabSheet2()->ButtonRef2()->click();
    EXPECT_EQ(TakeKinds(), (std::vector<std::string>{"record", "place"}));
    EXPECT_FALSE(program.Club.GameRecordOk);
}

// One click sends exactly one top10 request and repaints. The boxes y = 92..119 and 152..179 are
// the nick cells of rows 1 and 3, so with two members row 3 stays blank.
TEST_F(ResultsTabsTest, RefreshOfTopTenReadsAndRepaints) {
    program.Club.Top10Ok = false;
    window->TabSheet3()->ButtonRef3()->click();
    EXPECT_EQ(TakeKinds(), (std::vector<std::string>{"top10"}));
    ASSERT_TRUE(program.Club.Top10Ok);
    EXPECT_EQ(program.Club.ClubTop10[1].Nick, "Bob");
    const QImage read = window->ImageN(TFAcc1::TabTopTen)->Picture().copy();
    EXPECT_NEAR(TextExtent(read, 51, 92, 250, 119)->first, 56, 2);
    EXPECT_FALSE(TextExtent(read, 51, 152, 250, 179)) << "row 3 stays blank";

    // A rating that cannot be read fails the whole read, and the failure text then also fills row
    // 3, which held no member before.
    Answer("top10", "$1 Ann Kazan Russia 1-001 W abc*");
    window->TabSheet3()->ButtonRef3()->click();
    EXPECT_FALSE(program.Club.Top10Ok);
    const QImage failed = window->ImageN(TFAcc1::TabTopTen)->Picture().copy();
    const auto noConnect = TextExtent(failed, 51, 152, 250, 179);
    ASSERT_TRUE(noConnect);
    EXPECT_NEAR((noConnect->first + noConnect->second) / 2, 150, 4);
}

} // namespace
