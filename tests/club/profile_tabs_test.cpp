// The "About me" and "The chairman" tabs in the account window, against a club service in the
// process: what they paint, the editor behind "Refresh", and the chairman's clickable rows.

#include "club/profile_tabs.h"

#include "build_settings.h"
#include "club/account_window.h"
#include "club/profile_window.h"
#include "core/cipher.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "platform/shell.h"
#include "state/program_state.h"
#include "support/test_http_server.h"
#include "ui/media.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

// Pixels of the picture's rectangle drawn in the rows' text colour.
int RedPixels(const QImage& picture, const QRect& area) {
    // QRect's right() and bottom() are inclusive, so {300, 14, 200, 24} scans x 300 to 499 and y
    // 14 to 37; a pixel counts when red is above 200 and green and blue are below 60.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += c.red() > 200 && c.green() < 60 && c.blue() < 60;
        }
    return count;
}

// Pixels in the shadow of red texts: red at half strength.
int ShadowPixels(const QImage& picture, const QRect& area) {
    // A text red of 255 at half strength gives about 127, inside the 110 to 145 window; green and
    // blue must stay below 30, so the full-strength text itself is never counted.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            count += c.red() >= 110 && c.red() <= 145 && c.green() < 30 && c.blue() < 30;
        }
    return count;
}

// Loads the icon resource by name and scales it to 27 x 27, the size of the icon squares the tabs
// draw, so its centre pixel (13, 13) can be compared with the same point of a 27-pixel copy of a
// row.
QImage Scaled27(const char* icon) {
    PngPicture picture = LoadPngResource(QString::fromLatin1(icon));
    ScalePng(picture, 27, 27);
    return picture.ToImage();
}

// Fixture for the profile tabs: an in-process club service that records the kind of every request
// and answers from a table the test may change while a window is open.
class ProfileTabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs on the server's thread, so kinds and answers are touched only under the mutex. An
        // info read is keyed by the text between the fifth character and the first '&', so a body
        // beginning "nick=Ann&" becomes "info Ann". Kinds missing from the table get an empty
        // answer.
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            std::string kind = "other";
            if (req.body.find("labelinfosave=0") != std::string::npos)
                kind = "save";
            else if (req.body.find("labelinforead=0") != std::string::npos)
                kind = "info " + req.body.substr(5, req.body.find('&') - 5);
            else if (req.body == "vextakon=0")
                kind = "top10";
            kinds.push_back(kind);
            const auto answer = answers.find(kind);
            res.set_content(answer == answers.end() ? std::string() : answer->second, "text/html");
        });
        ServeClubPathList(server);
        server.Start();
        session = ClubSessionOf(server, program);
        // Each test starts with no address handed to the browser and an empty clipboard, which the
        // chairman tests compare against.
        ClearOpenedAddresses();
        SetClipboardText(QString());
    }
    void TearDown() override { Modal::SetWindowHandler(nullptr); }

    void LogIn() {
        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = "Vera";
        club.ClubUser.Pw = "secret";
    }

    // Opens the account window with the profile tabs installed; profile windows opened from it
    // are handed to onProfile, notices collected.
    void Open(const std::function<void(TFAcc1&)>& act,
              const std::function<void(TFAcc2&)>& onProfile = nullptr) {
        // The handler captures by reference and is removed right after Run, so it never outlives
        // act and onProfile. Notices are recorded and closed without acting; profile windows go to
        // onProfile; the account window gets act.
        Modal::SetWindowHandler([&](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices.push_back(notice->Label1()->text());
                return;
            }
            if (auto* profile = qobject_cast<TFAcc2*>(window)) {
                if (onProfile)
                    onProfile(*profile);
                return;
            }
            if (auto* account = qobject_cast<TFAcc1*>(window))
                act(*account);
        });
        Modal::Run(new TFAcc1(program, *session));
        Modal::SetWindowHandler(nullptr);
        // Frees the closed window before the fixture's state is checked or changed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The Refresh button of the "About me" tab is ButtonAva1 of TabSheet5.
    static TZarnSuperButton* Refresh(TFAcc1& window) { return window.TabSheet5()->ButtonAva1(); }
    // Tabs are numbered from 1 and pages from 0. The picture is returned by reference, so it shows
    // later repaints; callers who need a fixed image copy it.
    static const QImage& Tab(TFAcc1& window, int tab) {
        window.PageControl1()->setCurrentIndex(tab - 1);
        return window.ImageN(tab)->Picture();
    }
    // Always targets the chairman picture with coordinates local to it. A move carries no pressed
    // button, while a press or release carries its own. sendEvent delivers synchronously, so the
    // handler has run before this returns.
    static void Mouse(TFAcc1& window, QEvent::Type type, Qt::MouseButton button, int x, int y) {
        PictureBox* picture = window.ImageN(TFAcc1::TabChairman);
        const QPointF at(x, y);
        QMouseEvent event(type, at, picture->mapToGlobal(at), button,
                          type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(picture, &event);
    }
    static void Click(TFAcc1& window, Qt::MouseButton button, int x, int y) {
        Mouse(window, QEvent::MouseButtonPress, button, x, y);
        Mouse(window, QEvent::MouseButtonRelease, button, x, y);
    }

    TestHttpServer server;
    std::mutex mutex;
    std::vector<std::string> kinds;
    // Ann, first in the top ten answer, is the chairman the tab reads with "info Ann"; her answer
    // holds fourteen '~'-separated fields, including a web site without a scheme and values
    // starting "javascript:" and "file:".
    std::map<std::string, std::string> answers{
        {"top10", "$1 Ann Kazan Russia 1-001 W 251.5*$2 Vera Lima Peru 4-010 W 104*"},
        {"info Vera", "$Vera~Lee~~~~~~~~~~~~$"},
        {"info Ann", "$Anna~Orlova~Chess and tea~+7 900~ann@x.org~ann.example.org~ann.sk~"
                     "ok.ru/ann~javascript:alert(1)~@ann~file:///etc/passwd~http://tw.example/ann~"
                     "insta.example/ann~https://yt.example/ann$"},
        {"save", "ok"},
    };
    std::vector<QString> notices;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
};

// Both runs start from a fresh ProgramState, so nothing from the logged-out run carries over.
TEST_F(ProfileTabsTest, AboutMeShowsTheProfileOnlyWhileLoggedIn) {
    for (const bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        program = ProgramState{};
        if (loggedIn)
            LogIn();
        Open([&](TFAcc1& window) {
            const QImage& picture = Tab(window, TFAcc1::TabAboutMe);
            ASSERT_NE(Refresh(window), nullptr);
            EXPECT_EQ(Refresh(window)->geometry(), QRect(10, 364, 240, 45));
            EXPECT_EQ(Refresh(window)->isEnabled(), loggedIn);
            EXPECT_EQ(Refresh(window)->text(), "Refresh");
            // The placeholder for the default sex letter inside the frame.
            EXPECT_EQ(picture.pixelColor(130, 175),
                      PngResourceImage(QStringLiteral("GAcNoM")).pixelColor(100, 125));
            // Fourteen row bars alternate yellow and red, with a bar's top at y = 31 * i - 21 (10
            // for i = 1, 413 for i = 14) and its icon two pixels lower.
            for (int i = 1; i <= 14; ++i) {
                SCOPED_TRACE(i);
                const QColor top = i % 2 ? QColor(255, 255, 100) : QColor(255, 100, 100);
                EXPECT_EQ(picture.pixelColor(690, 31 * i - 21), top);
                const char* icon = ProfileFields()[size_t(i - 1)].icon;
                EXPECT_EQ(picture.copy(265, 31 * i - 19, 27, 27).pixelColor(13, 13),
                          Scaled27(icon).pixelColor(13, 13));
            }
            // Row 1 holds "Vera", row 2 "Lee", row 3 nothing.
            EXPECT_EQ(RedPixels(picture, {300, 14, 200, 24}) > 20, loggedIn);
            EXPECT_EQ(RedPixels(picture, {300, 45, 200, 24}) > 20, loggedIn);
            EXPECT_EQ(RedPixels(picture, {300, 76, 200, 24}), 0);
        });
    }
}

// Refresh opens the profile editor modally; onProfile types into field 2 and presses update, and
// the whole exchange is over when mouseClick returns.
TEST_F(ProfileTabsTest, RefreshOpensTheEditorAndShowsTheNewTextsAtOnce) {
    LogIn();
    Open(
        [&](TFAcc1& window) {
            const QImage& picture = Tab(window, TFAcc1::TabAboutMe);
            const QRect row3(300, 76, 390, 24);
            EXPECT_EQ(RedPixels(picture, row3), 0);
            {
                std::lock_guard lock(mutex);
                // Changing the answer before the click makes the editor's read-back after its save
                // bring the new text; clearing kinds leaves only this click's requests.
                answers["info Vera"] = "$Vera~Lee~Now with a text~~~~~~~~~~~$";
                kinds.clear();
            }
            QTest::mouseClick(Refresh(window), Qt::LeftButton);
            // Fetches the picture again through ImageN, so the check sees the repaint done on
            // return from the editor.
            EXPECT_GT(RedPixels(window.ImageN(TFAcc1::TabAboutMe)->Picture(), row3), 20);
            std::lock_guard lock(mutex);
            // The editor saves and reads back; then the chairman is read again.
            EXPECT_EQ(kinds, (std::vector<std::string>{"save", "info Vera", "info Ann"}));
        },
        [&](TFAcc2& profile) {
            QTest::keyClicks(profile.Edit(2), "Now with a text");
            QTest::mouseClick(profile.ButtonOkI(), Qt::LeftButton);
        });
    EXPECT_EQ(program.Club.ClubUser.Info.About, "Now with a text");
}

// Row bars on this tab start at y 40 (31 * k + 9 for k = 1) and run for twelve rows; each row's
// text is searched 4 pixels below its bar top.
TEST_F(ProfileTabsTest, ChairmanTabShowsRowOneOfTheTopTen) {
    Open([&](TFAcc1& window) {
        const QImage& picture = Tab(window, TFAcc1::TabChairman);
        // Ann is a woman without a photo.
        EXPECT_EQ(picture.pixelColor(130, 185),
                  PngResourceImage(QStringLiteral("GAcNoF")).pixelColor(100, 125));
        // Names, nick and city under the photo; the twelve rows with their texts.
        for (const int y : {331, 351, 371, 391})
            EXPECT_GT(RedPixels(picture, {10, y, 240, 20}), 10) << y;
        for (int k = 1; k <= 12; ++k) {
            const QColor top = k % 2 ? QColor(255, 255, 100) : QColor(255, 100, 100);
            EXPECT_EQ(picture.pixelColor(690, 31 * k + 9), top) << k;
            EXPECT_GT(RedPixels(picture, {300, 31 * k + 13, 390, 24}), 10) << k;
        }

        // A photo in slot 2 replaces the placeholder.
        QImage photo(200, 250, QImage::Format_RGB32);
        photo.fill(qRgb(10, 20, 200));
        // Both the photo and ChairmanPhotoOk are set before refresh repaints the tab, and the new
        // picture then shows the photo's colour where the placeholder was.
        program.Club.ChairmanPhoto = photo;
        program.Club.ChairmanPhotoOk = true;
        window.TabSheet6()->refresh();
        EXPECT_EQ(window.ImageN(TFAcc1::TabChairman)->Picture().pixelColor(130, 185),
                  QColor(10, 20, 200));
    });
}

// Every text of both tabs is drawn as the account window's tabs draw theirs: first its shadow
// in half the colour, one pixel right and down, then the text.
TEST_F(ProfileTabsTest, RowsAndNamesAreDrawnWithTheirShadow) {
    LogIn();
    Open([&](TFAcc1& window) {
        // Each tab's picture is copied so it stays fixed when the other tab is selected.
        const QImage aboutMe = Tab(window, TFAcc1::TabAboutMe).copy();
        EXPECT_GT(ShadowPixels(aboutMe, {300, 14, 200, 24}), 5) << "Vera";
        EXPECT_GT(ShadowPixels(aboutMe, {300, 45, 200, 24}), 5) << "Lee";
        EXPECT_EQ(ShadowPixels(aboutMe, {300, 76, 390, 24}), 0);

        const QImage chairman = Tab(window, TFAcc1::TabChairman).copy();
        // These areas are one pixel taller than the text checks so they take in the shadow drawn
        // one pixel lower.
        for (const int y : {331, 351, 371, 391})
            EXPECT_GT(ShadowPixels(chairman, {10, y, 240, 21}), 5) << y;
        for (int k = 1; k <= 12; ++k)
            EXPECT_GT(ShadowPixels(chairman, {300, 31 * k + 13, 390, 25}), 5) << k;
    });
}

// With an empty top ten there is no chairman: the man's placeholder is shown and no red text
// appears, either under the photo (y 331 to 410) or in the rows (y 40 to 411).
TEST_F(ProfileTabsTest, EmptyTopTenShowsTheManPlaceholderAndNoTexts) {
    answers["top10"] = "";
    Open([&](TFAcc1& window) {
        const QImage& picture = Tab(window, TFAcc1::TabChairman);
        EXPECT_EQ(picture.pixelColor(130, 185),
                  PngResourceImage(QStringLiteral("GAcNoM")).pixelColor(100, 125));
        EXPECT_EQ(RedPixels(picture, {10, 331, 240, 80}), 0);
        EXPECT_EQ(RedPixels(picture, {300, 40, 390, 372}), 0);
    });
}

TEST_F(ProfileTabsTest, ChairmanRowsCopyOrOpenTheirTextsAndNeverRunAnything) {
    const struct {
        int x, y;
        Qt::MouseButton button;
        QString copied; // clipboard afterwards, with the notice
        QString opened; // address handed to the browser
    } cases[] = {
        {300, 71, Qt::LeftButton, "", ""},
        {300, 72, Qt::LeftButton, "+7 900", ""},
        {300, 72, Qt::RightButton, "+7 900", ""},
        {259, 72, Qt::LeftButton, "", ""},
        {700, 45, Qt::LeftButton, "Chess and tea", ""},
        {400, 150, Qt::LeftButton, "", "https://ann.example.org"}, // web site without scheme
        {400, 180, Qt::RightButton, "ann.sk", ""},                 // Skype
        {400, 250, Qt::LeftButton, "", ""},                        // VK: "javascript:"
        {400, 260, Qt::LeftButton, "@ann", ""},                    // Telegram
        {400, 300, Qt::LeftButton, "", ""},                        // Facebook: "file:"
        {400, 320, Qt::LeftButton, "", "http://tw.example/ann"},   // Twitter
        {400, 411, Qt::LeftButton, "", "https://yt.example/ann"},  // YouTube
        {400, 412, Qt::LeftButton, "", ""},
    };
    Open([&](TFAcc1& window) {
        Tab(window, TFAcc1::TabChairman);
        for (const auto& c : cases) {
            // Clipboard, notices and opened addresses are reset before each click, so each case
            // sees only its own effects.
            SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.x).arg(c.y).toStdString());
            notices.clear();
            ClearOpenedAddresses();
            SetClipboardText(QString());
            Click(window, c.button, c.x, c.y);
            EXPECT_EQ(ClipboardText(), c.copied);
            EXPECT_EQ(notices, c.copied.isEmpty() ? std::vector<QString>{}
                                                  : std::vector<QString>{"Copied to clipboard!"});
            EXPECT_EQ(OpenedAddresses(),
                      c.opened.isEmpty() ? QStringList{} : QStringList{c.opened});
        }
    });
}

// The hand covers x 260 to 700 and y 40 to 412; each case one pixel outside those bounds expects
// the arrow.
TEST_F(ProfileTabsTest, PointerIsAHandOverTheChairmansRows) {
    const struct {
        int x, y;
        bool hand;
    } cases[] = {{260, 40, true},   {700, 412, true}, {500, 200, true}, {259, 100, false},
                 {701, 100, false}, {300, 39, false}, {300, 413, false}};
    Open([&](TFAcc1& window) {
        Tab(window, TFAcc1::TabChairman);
        for (const auto& c : cases) {
            Mouse(window, QEvent::MouseMove, Qt::NoButton, c.x, c.y);
            EXPECT_EQ(window.ImageN(TFAcc1::TabChairman)->CursorShape(),
                      c.hand ? Qt::PointingHandCursor : Qt::ArrowCursor)
                << c.x << "," << c.y;
        }
    });
}

} // namespace
