// The profile window against a club service in the process: what it shows when it opens, the
// photo check, and the profile save with the separators the club's answers use.

#include "club/profile_window.h"

#include "build_settings.h"
#include "core/cipher.h"
#include "online/photos.h"
#include "online/service_session.h"
#include "platform/ansi_text.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "platform/resources.h"
#include "state/language_index.h"
#include "state/program_state.h"
#include "support/test_http_server.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "support/club_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>

namespace {

// Each character is sent as its own key click with Key_unknown, carried only as event text, so
// letters outside Latin and characters such as '$', '~' and '&' reach the line edit as typed.
void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Encodes at quality 90 into memory; a failed save is reported through EXPECT, and whatever was
// written is still returned.
QByteArray EncodeJpeg(const QImage& image) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return buffer.data();
}

// Green with a yellow line every 25 rows from row 0 (ten lines in 250 rows), so a shown photo
// cannot match a blank or a placeholder by chance.
QImage Striped(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 60));
    for (int y = 0; y < height; y += 25)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(220, 220, 20));
    return image;
}

// Largest difference of a colour channel between two pictures of one size; blending may round
// a unit either way.
int MaxChannelDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// Fixture for the profile window: a club service that keeps every request body and its kind at
// matching indexes, and a logged-in member whose profile already holds a name, an about text and a
// YouTube value.
class ProfileWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Post("/club", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            std::string kind = "other";
            if (req.body.find("labelinfosave=0") != std::string::npos)
                kind = "save";
            else if (req.body.find("labelinforead=0") != std::string::npos)
                kind = "info";
            bodies.push_back(req.body);
            kinds.push_back(kind);
            // operator[] inserts an empty answer for a kind not in the table, so "other" requests
            // get an empty page.
            res.set_content(answers[kind], "text/html");
        });
        ServeClubPathList(server);
        server.Start();
        session = ClubSessionOf(server, program);

        ClubValues& club = program.Club;
        club.ClubState = ClubValues::LoggedIn;
        club.ClubUser.Nick = "Vera";
        club.ClubUser.Pw = "secret";
        club.ClubUser.Sex = "W";
        // The name is stored through ToAnsi, the form the profile fields hold.
        club.ClubUser.Info.Name1 = ToAnsi(QStringLiteral("Вера"));
        club.ClubUser.Info.About = "Plays at night";
        club.ClubUser.Info.YouTube = "vera-plays";
    }
    // The language index is reset because the language test changes it for the whole program.
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        SetLanguageIndex(0);
    }

    // Opens the window as the "About me" tab does and acts on it while it is shown.
    void Open(const std::function<void(TFAcc2&)>& act) {
        Modal::SetWindowHandler([&](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices.push_back(notice->Label1()->text());
                return;
            }
            auto* profile = qobject_cast<TFAcc2*>(window);
            ASSERT_NE(profile, nullptr);
            act(*profile);
        });
        Modal::Run(new TFAcc2(program, *session));
        Modal::SetWindowHandler(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Scans from the end, so the latest body of that kind is returned, or an empty string when
    // there is none; the i-- > 0 form also ends cleanly on an empty list.
    std::string Body(const std::string& kind) {
        std::lock_guard lock(mutex);
        for (size_t i = bodies.size(); i-- > 0;)
            if (kinds[i] == kind)
                return bodies[i];
        return {};
    }

    // The picture the photo box shows where the photo lies.
    static QImage PhotoShown(TFAcc2& window) {
        return window.Image1()->Picture().copy(20, 20, PhotoWidth, PhotoHeight);
    }
    // A 200 x 250 picture as the photo box shows it inside its frame.
    static QImage Framed(const QImage& photo) {
        QImage box(240, 290, QImage::Format_ARGB32);
        box.fill(Qt::transparent);
        QPainter painter(&box);
        painter.drawImage(20, 20, photo);
        painter.drawImage(0, 0, PngResourceImage(QStringLiteral("GAcFrame")));
        painter.end();
        return box.copy(20, 20, PhotoWidth, PhotoHeight);
    }

    TestHttpServer server;
    std::mutex mutex;
    std::vector<std::string> kinds;
    std::vector<std::string> bodies;
    // The default info answer holds fourteen empty fields, so a read-back empties the whole
    // profile.
    std::map<std::string, std::string> answers{{"save", "ok"}, {"info", "$~~~~~~~~~~~~~$"}};
    std::vector<QString> notices;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    // Holds the photo files written by the photo test; it is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(ProfileWindowTest, OpensWithTheProfileTheLimitsAndBothActionsDisabled) {
    Open([&](TFAcc2& window) {
        EXPECT_EQ(window.size(), QSize(745, 450));
        EXPECT_EQ(window.Image1()->geometry(), QRect(500, 5, 240, 290));
        EXPECT_EQ(window.Image1()->CursorShape(), Qt::PointingHandCursor);
        EXPECT_EQ(window.Label1()->geometry(), QRect(5, 255, 485, 40));
        EXPECT_EQ(window.ButtonOkI()->geometry(), QRect(5, 305, 735, 45));
        EXPECT_EQ(window.ButtonOKF()->geometry(), QRect(5, 350, 735, 45));
        EXPECT_EQ(window.ButtonCancel()->geometry(), QRect(5, 395, 735, 45));

        // Icons are 35 pixels apart in two columns of seven, at x 5 and x 255: row 10 is the
        // fourth of the right column, at (255, 5 + 3 * 35) = (255, 110). Each edit lies 35 pixels
        // right of its icon.
        const struct {
            int row;
            QPoint icon;
            int maxLength;
            QString text, hint;
        } rows[] = {
            {0, {5, 5}, 20, QStringLiteral("Вера"), "Your name"},
            {2, {5, 75}, 50, "Plays at night", "Brief information about you"},
            {3, {5, 110}, 20, "", "Your phone number"},
            {5, {5, 180}, 50, "", "Your web site"},
            {6, {5, 215}, 50, "", "Your skype"},
            {7, {255, 5}, 50, "", "Your OK"},
            {10, {255, 110}, 60, "", "Your Facebook"},
            {13, {255, 215}, 50, "vera-plays", "Your YouTube"},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.row);
            EXPECT_EQ(window.Icon(r.row)->geometry(), QRect(r.icon, QSize(32, 32)));
            EXPECT_EQ(window.Edit(r.row)->geometry(),
                      QRect(r.icon + QPoint(35, 0), QSize(200, 32)));
            EXPECT_EQ(window.Edit(r.row)->maxLength(), r.maxLength);
            EXPECT_EQ(window.Edit(r.row)->text(), r.text);
            EXPECT_EQ(window.Edit(r.row)->toolTip(), r.hint);
        }
        // Each icon is its own picture, not a copy of the first.
        EXPECT_NE(window.Icon(0)->Picture(), window.Icon(13)->Picture());
        EXPECT_EQ(window.Icon(4)->Picture().pixelColor(16, 16),
                  PngResourceImage(QStringLiteral("GAcEMail")).pixelColor(16, 16));

        // Filling the fields does not count as a change.
        EXPECT_FALSE(window.ButtonOkI()->isEnabled());
        EXPECT_FALSE(window.ButtonOKF()->isEnabled());
        EXPECT_TRUE(window.ButtonCancel()->isEnabled());
        // One typed character into any field enables update but leaves the photo button disabled.
        Type(window.Edit(11), "x");
        EXPECT_TRUE(window.ButtonOkI()->isEnabled());
        EXPECT_FALSE(window.ButtonOKF()->isEnabled());
    });
}

// Each language is set before the window is built, so the texts are taken when it opens; TearDown
// restores index 0.
TEST_F(ProfileWindowTest, TextsFollowTheLanguage) {
    const struct {
        std::uint8_t language;
        QString title, update, photo, close, hint;
    } cases[] = {
        {0, "My account", "Update info", "Refresh photo", "Close", "Your Telegram"},
        {1, QStringLiteral("Мой аккаунт"), QStringLiteral("Обновить информацию"),
         QStringLiteral("Обновить фото"), QStringLiteral("Закрыть"), "Ваш Telegram"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        SetLanguageIndex(c.language);
        Open([&](TFAcc2& window) {
            EXPECT_EQ(window.windowTitle(), c.title);
            EXPECT_EQ(window.ButtonOkI()->text(), c.update);
            EXPECT_EQ(window.ButtonOKF()->text(), c.photo);
            EXPECT_EQ(window.ButtonCancel()->text(), c.close);
            EXPECT_EQ(window.Edit(9)->toolTip(), c.hint);
        });
    }
}

// OwnPhoto is set in every case but only shows when OwnPhotoOk is true; otherwise the sex letter
// picks the placeholder. A tolerance of 1 allows for blending rounding.
TEST_F(ProfileWindowTest, PhotoBoxShowsThePhotoOrThePlaceholderForTheSexLetter) {
    const QImage own = Striped(PhotoWidth, PhotoHeight);
    const struct {
        bool photoOk;
        std::string sex;
        QImage expected;
    } cases[] = {
        {false, "M", PngResourceImage(QStringLiteral("GAcNoM"))},
        {false, "W", PngResourceImage(QStringLiteral("GAcNoF"))},
        {true, "W", own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex + (c.photoOk ? " photo" : ""));
        program.Club.ClubUser.Sex = c.sex;
        program.Club.OwnPhotoOk = c.photoOk;
        program.Club.OwnPhoto = own;
        Open([&](TFAcc2& window) {
            EXPECT_LE(MaxChannelDifference(PhotoShown(window), Framed(c.expected)), 1);
        });
    }
}

// Rejected files are one pixel too wide, one pixel too short, PNG bytes under a .jpg name, and the
// first half of a good JPEG.
TEST_F(ProfileWindowTest, OnlyA200x250JpegIsTakenAsThePhoto) {
    const QByteArray good = EncodeJpeg(Striped(200, 250));
    const QByteArray png = [] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Striped(200, 250).save(&buffer, "PNG");
        return buffer.data();
    }();
    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } cases[] = {
        {"good.jpg", good, true},
        {"wide.jpg", EncodeJpeg(Striped(201, 250)), false},
        {"short.jpg", EncodeJpeg(Striped(200, 249)), false},
        {"png.jpg", png, false},
        {"cut.jpg", good.left(good.size() / 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        notices.clear();
        Open([&](TFAcc2& window) {
            const QImage before = PhotoShown(window);
            // The path given to Modal::ScriptFile is what the click on the photo box then loads.
            Modal::ScriptFile(path);
            QTest::mouseClick(window.Image1(), Qt::LeftButton);
            EXPECT_EQ(window.ButtonOKF()->isEnabled(), c.accepted);
            if (c.accepted) {
                EXPECT_TRUE(notices.empty());
                // The expectation is decoded with DecodeMemberPhoto from the same bytes, so JPEG
                // loss does not affect the comparison.
                EXPECT_LE(
                    MaxChannelDifference(PhotoShown(window), Framed(DecodeMemberPhoto(c.bytes))),
                    1);
            } else {
                EXPECT_EQ(notices, std::vector<QString>{
                                       "The photo must be in jpg format 200x250 pixels in size!"});
                // A rejected file leaves the shown picture unchanged to the pixel.
                EXPECT_EQ(PhotoShown(window), before);
            }
        });
    }
    // Cancelling the dialog changes nothing.
    notices.clear();
    Open([&](TFAcc2& window) {
        QTest::mouseClick(window.Image1(), Qt::LeftButton);
        EXPECT_FALSE(window.ButtonOKF()->isEnabled());
    });
    EXPECT_TRUE(notices.empty());
}

// '$' and '~' are sent as spaces and '&' as %26: "a$b~c & d" goes as "a b c %26 d" and
// "site.org/~me" as "site.org/ me". The read-back then replaces the whole profile, so YouTube is
// emptied and About becomes "read back".
TEST_F(ProfileWindowTest, UpdateSendsTextsWithoutSeparatorsAndTakesWhatTheClubHolds) {
    answers["info"] = "$Vera~Lee~read back~~~~~~~~~~~$";
    Open([&](TFAcc2& window) {
        window.Edit(2)->clear();
        Type(window.Edit(2), QStringLiteral("a$b~c & d"));
        Type(window.Edit(5), "site.org/~me");
        QTest::mouseClick(window.ButtonOkI(), Qt::LeftButton);
        // After a successful save the window stays open and update is disabled again until the
        // next change.
        EXPECT_FALSE(window.ButtonOkI()->isEnabled());
        EXPECT_TRUE(window.isVisible());
    });
    const std::string save = Body("save");
    EXPECT_NE(save.find("nick=Vera&pw=secret&"), std::string::npos) << save;
    EXPECT_NE(save.find("&about=a b c %26 d&"), std::string::npos) << save;
    EXPECT_NE(save.find("&website=site.org/ me&"), std::string::npos) << save;
    EXPECT_NE(save.find("&namei=" + ToAnsi(QStringLiteral("Вера")) + "&"), std::string::npos);
    EXPECT_EQ(program.Club.ClubUser.Info.About, "read back");
    EXPECT_EQ(program.Club.ClubUser.Info.Name2, "Lee");
    EXPECT_TRUE(program.Club.ClubUser.Info.YouTube.empty());
    EXPECT_TRUE(notices.empty());
}

// A save answered "no" gives no notice and no read-back (kinds holds only "save"), and update
// stays enabled for another try.
TEST_F(ProfileWindowTest, RefusedUpdateIsSilentAndCanBeTriedAgain) {
    answers["save"] = "no";
    const TInfo14 before = program.Club.ClubUser.Info;
    Open([&](TFAcc2& window) {
        Type(window.Edit(3), "123");
        QTest::mouseClick(window.ButtonOkI(), Qt::LeftButton);
        EXPECT_TRUE(window.ButtonOkI()->isEnabled());
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(kinds, std::vector<std::string>{"save"});
            answers["save"] = "ok";
        }
        QTest::mouseClick(window.ButtonOkI(), Qt::LeftButton);
        EXPECT_FALSE(window.ButtonOkI()->isEnabled());
    });
    EXPECT_TRUE(notices.empty());
    // The second save is followed by a read-back of the default, all-empty answer, which clears
    // the name, about text and YouTube values set up in SetUp.
    EXPECT_NE(program.Club.ClubUser.Info, before);
}

TEST_F(ProfileWindowTest, CloseButtonClosesTheWindow) {
    bool closed = false;
    Open([&](TFAcc2& window) {
        QTest::mouseClick(window.ButtonCancel(), Qt::LeftButton);
        // Visibility is read inside the handler, while the window object still exists.
        closed = !window.isVisible();
    });
    EXPECT_TRUE(closed);
}

} // namespace
