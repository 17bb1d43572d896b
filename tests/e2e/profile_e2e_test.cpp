// The profile window and the profile tabs against the running reference server: a profile
// saved through the window and read back, and a photo uploaded over a real FTP server that the
// tabs then show.

#include "reference_server.h"
#include "support/ftp_server.h"
#include "support/photo_upload.h"
#include "support/test_http_server.h"

#include "club/account_window.h"
#include "club/profile_tabs.h"
#include "club/profile_window.h"
#include "core/rating.h"
#include "online/photos.h"
#include "online/service_session.h"
#include "platform/modal.h"
#include "platform/picture_box.h"
#include "state/program_state.h"
#include "ui/notice_window.h"
#include "ui/skinned_button.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QByteArray PhotoJpeg(QRgb colour) {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
    return buffer.data();
}

// Near enough to the colour for a flat JPEG.
bool Near(const QColor& shown, QRgb colour) {
    return std::abs(shown.red() - qRed(colour)) < 12 &&
           std::abs(shown.green() - qGreen(colour)) < 12 &&
           std::abs(shown.blue() - qBlue(colour)) < 12;
}

class ProfileE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        Connect();
    }
    void TearDown() override {
        Modal::SetWindowHandler(nullptr);
        ReferenceServer::TearDown();
    }

    void Connect() {
        MoveClubHere();
        session = MakeSession(program);
    }

    // A member made and logged in as the account window leaves it.
    void LogInNewMember(const std::string& nick, const std::string& pw) {
        TZarnUser user;
        user.Nick = nick;
        user.Pw = pw;
        user.City = "Kazan";
        user.Sex = "W";
        user.EMail = nick + "@nomail.org";
        user.DateR = "15.12.2026";
        user.R01 = user.R02 = user.R03 = std::string("xxx");
        ASSERT_EQ(session->ClubCreateAccount(user), CreateStatus::Created);
        ClubValues& club = program.Club;
        ASSERT_TRUE(session->ClubLogin(nick, pw, club.ClubUser));
        club.ClubUser.Pw = pw;
        club.ClubState = ClubValues::LoggedIn;
    }

    // One rated game of 250 points: the member leads the club's top ten.
    void PlayRatedGame() {
        const TZarnUser& user = program.Club.ClubUser;
        TZarnGame game;
        bool ok = false;
        session->ClubReadGameRecordLong(user.Nick, game, ok, user.Pw);
        ASSERT_TRUE(ok);
        game.Rating = RatingAfterNewGame(game.Kon, game.Rating);
        ++game.Kon;
        ASSERT_TRUE(session->ClubSaveGameRecord(user.Nick, game, user.Pw));
        game.Rating = RatingAfterGameEnd(game.Kon, 250, game.Rating);
        game.Best = 250;
        ASSERT_TRUE(session->ClubSaveGameRecord(user.Nick, game, user.Pw));
    }

    // Opens the account window with the profile tabs, acts on it, and hands the profile window
    // opened meanwhile to onProfile; notices are collected.
    void Open(const std::function<void(TFAcc1&)>& act,
              const std::function<void(TFAcc2&)>& onProfile) {
        Modal::SetWindowHandler([&](QWidget* window) {
            if (auto* notice = qobject_cast<TFormLink*>(window)) {
                notices.push_back(notice->Label1()->text());
            } else if (auto* profile = qobject_cast<TFAcc2*>(window)) {
                onProfile(*profile);
            } else if (auto* account = qobject_cast<TFAcc1*>(window)) {
                act(*account);
            }
        });
        Modal::Run(new TFAcc1(program, *session));
        Modal::SetWindowHandler(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Refresh" on "About me": the profile window.
    static void OpenProfile(TFAcc1& window) {
        window.PageControl1()->setCurrentIndex(TFAcc1::TabAboutMe - 1);
        TZarnSuperButton* refresh = window.TabSheet5()->ButtonAva1();
        ASSERT_NE(refresh, nullptr);
        ASSERT_TRUE(refresh->isEnabled());
        QTest::mouseClick(refresh, Qt::LeftButton);
    }

    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    std::vector<QString> notices;
};

TEST_F(ProfileE2e, ProfileTypedInTheWindowIsStoredWithoutSeparatorsAndReadBack) {
    LogInNewMember("Vera", "secret1");
    const QString typed[ProfileFieldCount] = {
        QStringLiteral("Вера"),
        QStringLiteral("Ли-Орлова"),
        QStringLiteral("Шахматы & чай, 50$ ~ вечером"),
        "+7 900 123",
        "vera@nomail.org",
        "vera.example.org/?a=1&b=2",
        "vera.skype",
        "ok.ru/vera",
        "vk.com/vera",
        "@vera",
        "facebook.com/vera",
        "@vera~tw",
        "vera$insta",
        "youtube.com/@vera",
    };
    bool stayedOpen = false;
    Open([&](TFAcc1& window) { OpenProfile(window); },
         [&](TFAcc2& profile) {
             for (int row = 0; row < ProfileFieldCount; ++row)
                 Type(profile.Edit(row), typed[row]);
             QTest::mouseClick(profile.ButtonOkI(), Qt::LeftButton);
             EXPECT_FALSE(profile.ButtonOkI()->isEnabled());
             stayedOpen = profile.isVisible();
         });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(notices.empty());

    // What the window took in is what the club gives anyone who asks.
    ProgramState other;
    ServiceSession otherSession(other, PathListAddress());
    otherSession.ConsultPathList();
    TInfo14 stored;
    bool ok = false;
    otherSession.ClubReadInfo("Vera", stored, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(stored, program.Club.ClubUser.Info);
    for (int row = 0; row < ProfileFieldCount; ++row) {
        QString expected = typed[row];
        expected.replace(QLatin1Char('$'), QLatin1Char(' '))
            .replace(QLatin1Char('~'), QLatin1Char(' '));
        EXPECT_EQ(FromAnsi(stored.*ProfileFields()[size_t(row)].field), expected) << row;
    }
}

// Pasted texts may bring control characters, which the club refuses: each is stored as a
// blank, like the separators, and the rest of the save goes through.
TEST_F(ProfileE2e, PastedControlCharactersAreStoredAsBlanks) {
    LogInNewMember("Lena", "secret1");
    const struct {
        int row;
        QString pasted;
        QString stored;
    } cases[] = {
        {0, QStringLiteral("Лена\tМария"), QStringLiteral("Лена Мария")},
        {2, QStringLiteral("first line\nsecond line\r\n"),
         QStringLiteral("first line second line  ")},
        {3, QStringLiteral("+7 900\x7f"), QStringLiteral("+7 900 ")},
        {5, QStringLiteral("lena.org/\x01~x$"), QStringLiteral("lena.org/  x ")},
        {6, QStringLiteral("lena.skype"), QStringLiteral("lena.skype")},
    };
    bool saved = false;
    Open([&](TFAcc1& window) { OpenProfile(window); },
         [&](TFAcc2& profile) {
             for (const auto& c : cases) {
                 QLineEdit* edit = profile.Edit(c.row);
                 edit->clear();
                 QGuiApplication::clipboard()->setText(c.pasted);
                 QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                 EXPECT_EQ(edit->text(), c.pasted) << c.row; // taken as pasted
             }
             QTest::mouseClick(profile.ButtonOkI(), Qt::LeftButton);
             saved = !profile.ButtonOkI()->isEnabled();
         });
    EXPECT_TRUE(saved);
    EXPECT_TRUE(notices.empty());

    ProgramState other;
    ServiceSession otherSession(other, PathListAddress());
    otherSession.ConsultPathList();
    TInfo14 stored;
    bool ok = false;
    otherSession.ClubReadInfo("Lena", stored, ok);
    ASSERT_TRUE(ok);
    for (const auto& c : cases)
        EXPECT_EQ(FromAnsi(stored.*ProfileFields()[size_t(c.row)].field), c.stored) << c.row;
}

// The photo store on this computer: the reference server serves the photos, a real FTP server
// on a free port writes into the same folder.
class ProfilePhotoE2e : public ProfileE2e {
protected:
    void SetUp() override {
        ProfileE2e::SetUp();
        photoFolder = data.filePath(QStringLiteral("photos"));
        ASSERT_TRUE(QDir().mkpath(photoFolder));
        account = BuildPhotoUploadAccount();
        // Nothing listens there until StartFtp: an upload then finds the server down.
        account.host = QUrl(UnreachableUrl()).authority();
        // The FTP root is the photo folder itself, as scripts/services serves it.
        account.folder = QStringLiteral("/");
        session->SetPhotoStore(account, base + QStringLiteral("/photos/"));
    }

    // A real FTP server whose root is the served photo folder. With servedInstead, every
    // stored file is replaced by that file, as a store that re-encodes uploads would: what the
    // club serves is then told apart from what was sent.
    void StartFtp(const QString& servedInstead = QString()) {
        ASSERT_TRUE(ftp.Start(account.user.toStdString(), account.password.toStdString(),
                              QFile::encodeName(photoFolder).toStdString(),
                              QFile::encodeName(servedInstead).toStdString()))
            << ftp.Errors();
        account.host = QString::fromStdString(ftp.Host());
        session->SetPhotoStore(account, base + QStringLiteral("/photos/"));
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = data.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString photoFolder;
    PhotoUploadAccount account;
    zentiro::test::FtpServerProcess ftp;
};

TEST_F(ProfilePhotoE2e, UploadedPhotoIsShownAsTheClubServesItOnBothTabs) {
    const QRgb sent = qRgb(200, 30, 30);
    const QRgb served = qRgb(30, 40, 200);
    const QString chosen = WriteFile("mine.jpg", PhotoJpeg(sent));
    StartFtp(WriteFile("served.jpg", PhotoJpeg(served)));
    LogInNewMember("Ann", "secret1");
    PlayRatedGame();

    Open(
        [&](TFAcc1& window) {
            ASSERT_EQ(program.Club.ClubTop10[0].Nick, "Ann");
            EXPECT_FALSE(program.Club.ChairmanPhotoOk);
            OpenProfile(window);
            window.PageControl1()->setCurrentIndex(TFAcc1::TabAboutMe - 1);
            EXPECT_TRUE(
                Near(window.ImageN(TFAcc1::TabAboutMe)->Picture().pixelColor(130, 175), served));
            // Ann leads the top ten: her new photo is the chairman's too.
            EXPECT_TRUE(program.Club.ChairmanPhotoOk);
            window.PageControl1()->setCurrentIndex(TFAcc1::TabChairman - 1);
            EXPECT_TRUE(
                Near(window.ImageN(TFAcc1::TabChairman)->Picture().pixelColor(130, 185), served));
        },
        [&](TFAcc2& profile) {
            Modal::ScriptFile(chosen);
            QTest::mouseClick(profile.Image1(), Qt::LeftButton);
            ASSERT_TRUE(profile.ButtonOKF()->isEnabled());
            EXPECT_TRUE(Near(profile.Image1()->Picture().pixelColor(120, 145), sent));
            QTest::mouseClick(profile.ButtonOKF(), Qt::LeftButton);
            EXPECT_FALSE(profile.ButtonOKF()->isEnabled());
            EXPECT_TRUE(Near(profile.Image1()->Picture().pixelColor(120, 145), served));
        });
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(program.Club.OwnPhotoOk);
    // Stored under the member's nick.
    EXPECT_TRUE(QFile::exists(QDir(photoFolder).filePath("Ann.jpg")));
}

// One rule on both sides: a photo the window takes is one the club then serves, and one the
// club would not serve is refused before anything is sent.
TEST_F(ProfilePhotoE2e, APhotoTheWindowTakesIsOneTheClubServes) {
    StartFtp();
    const QByteArray photo = PhotoJpeg(qRgb(200, 30, 30));
    auto insertBefore = [&](const char* marker, const QByteArray& more) {
        const qsizetype at = photo.indexOf(marker);
        EXPECT_GT(at, 0);
        return photo.left(at) + more + photo.mid(at);
    };
    const struct {
        const char* nick;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"Clean", photo, true},
        {"FillBytes", insertBefore("\xFF\xDA", "\xFF\xFF"), true},
        {"StrayBytes", insertBefore("\xFF\xDA", "\x12\x34"), false},
        {"StrayByte", insertBefore("\xFF\xC4", "\x5A"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nick);
        LogInNewMember(c.nick, "secret1");
        notices.clear();
        const QString chosen = WriteFile(QStringLiteral("chosen.jpg"), c.bytes);
        Open([&](TFAcc1& window) { OpenProfile(window); },
             [&](TFAcc2& profile) {
                 Modal::ScriptFile(chosen);
                 QTest::mouseClick(profile.Image1(), Qt::LeftButton);
                 EXPECT_EQ(profile.ButtonOKF()->isEnabled(), c.taken);
                 if (profile.ButtonOKF()->isEnabled())
                     QTest::mouseClick(profile.ButtonOKF(), Qt::LeftButton);
             });
        const QString stored = QDir(photoFolder).filePath(QString::fromLatin1(c.nick) + ".jpg");
        if (c.taken) {
            EXPECT_TRUE(notices.empty());
            EXPECT_TRUE(program.Club.OwnPhotoOk); // read back from the club
            EXPECT_FALSE(DownloadMemberPhoto(base + QStringLiteral("/photos/"), c.nick).isNull());
        } else {
            EXPECT_EQ(notices, std::vector<QString>{
                                   "The photo must be in jpg format 200x250 pixels in size!"});
            EXPECT_FALSE(program.Club.OwnPhotoOk);
            EXPECT_FALSE(QFile::exists(stored));
        }
    }
}

TEST_F(ProfilePhotoE2e, UploadWithTheFtpServerDownIsReportedAndTheWindowStaysOpen) {
    const QRgb sent = qRgb(20, 160, 20);
    const QString chosen = WriteFile("mine.jpg", PhotoJpeg(sent));
    LogInNewMember("Ann", "secret1");

    bool stayedOpen = false;
    Open([&](TFAcc1& window) { OpenProfile(window); },
         [&](TFAcc2& profile) {
             Modal::ScriptFile(chosen);
             QTest::mouseClick(profile.Image1(), Qt::LeftButton);
             QTest::mouseClick(profile.ButtonOKF(), Qt::LeftButton);
             EXPECT_TRUE(profile.ButtonOKF()->isEnabled());
             EXPECT_TRUE(Near(profile.Image1()->Picture().pixelColor(120, 145), sent));
             stayedOpen = profile.isVisible();
         });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(notices, std::vector<QString>{"Failed to upload photo to server!"});
    EXPECT_FALSE(program.Club.OwnPhotoOk);
    EXPECT_FALSE(QFile::exists(QDir(photoFolder).filePath("Ann.jpg")));
}

// The game's own flow against the club's real drop box: the member's upload is taken into the
// store and the profile window shows it as the club serves it.
TEST_F(ProfilePhotoE2e, UploadThroughTheClubsDropBoxIsShown) {
    const QRgb sent = qRgb(200, 30, 30);
    const QString chosen = WriteFile("mine.jpg", PhotoJpeg(sent));
    LogInNewMember("Ann", "secret1");
    zentiro::test::PhotoUploadProcess dropBox;
    ASSERT_TRUE(
        dropBox.Start(account.user.toStdString(), account.password.toStdString(), DataFolder()));
    account.host = QStringLiteral("127.0.0.1:%1").arg(dropBox.Port());
    session->SetPhotoStore(account, base + QStringLiteral("/photos/"));

    Open([&](TFAcc1& window) { OpenProfile(window); },
         [&](TFAcc2& profile) {
             Modal::ScriptFile(chosen);
             QTest::mouseClick(profile.Image1(), Qt::LeftButton);
             QTest::mouseClick(profile.ButtonOKF(), Qt::LeftButton);
             EXPECT_FALSE(profile.ButtonOKF()->isEnabled());
             EXPECT_TRUE(Near(profile.Image1()->Picture().pixelColor(120, 145), sent));
         });
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(program.Club.OwnPhotoOk);
    EXPECT_TRUE(QFile::exists(QDir(photoFolder).filePath("Ann.jpg")));
}

} // namespace
