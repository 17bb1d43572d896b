// Member photos uploaded over FTP through the club's drop box into the reference server's photo
// store and read back from the reference server, as the profile and account windows do.

#include "reference_server.h"

#include "online/photos.h"
#include "online/service_session.h"
#include "platform/pictures.h"
#include "state/program_state.h"
#include "support/photo_upload.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

namespace {

// One value of the services file the build writes for scripts/services.
QString ServicesValue(const QString& key) {
    QFile conf(QFileInfo(QStringLiteral(ZENTIRO_SERVER_BINARY)).dir().filePath("../services.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = key + QLatin1Char('=');
    while (!conf.atEnd()) {
        const QString line = QString::fromUtf8(conf.readLine()).trimmed();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

class PhotosE2e : public ReferenceServer {
protected:
    void SetUp() override {
        ReferenceServer::SetUp();
        photoFolder = data.filePath("photos");
        // The members, logged in from this computer as before their uploads.
        MoveClubHere();
        session = MakeSession(program);
        for (const std::string nick : {"Bob", "Who?(2)"}) {
            TZarnUser user;
            user.Nick = nick;
            user.Pw = "secret1";
            user.City = "Kazan";
            user.EMail = "member@nomail.org";
            user.DateR = "15.12.2026";
            user.R01 = user.R02 = user.R03 = std::string("xxx");
            ASSERT_EQ(session->ClubCreateAccount(user), CreateStatus::Created) << nick;
            TZarnUser read;
            ASSERT_TRUE(session->ClubLogin(nick, "secret1", read)) << nick;
        }
        // The upload account as the operator configured it, not as the program deciphers it.
        const QString user = ServicesValue("ftp_user");
        const QString password = ServicesValue("ftp_password");
        ASSERT_FALSE(user.isEmpty());
        ASSERT_TRUE(dropBox.Start(user.toStdString(), password.toStdString(), DataFolder()));

        account = BuildPhotoUploadAccount();
        account.host = QStringLiteral("127.0.0.1:%1").arg(dropBox.Port());
        account.folder = "/";
    }
    void TearDown() override {
        dropBox.Stop();
        ReferenceServer::TearDown();
    }

    QString PhotoAddress() const { return base + "/photos/"; }

    QString photoFolder;
    ProgramState program;
    std::unique_ptr<ServiceSession> session;
    zentiro::test::PhotoUploadProcess dropBox;
    PhotoUploadAccount account;
};

QByteArray PhotoJpeg(QRgb colour) {
    QImage image(PhotoWidth, PhotoHeight, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < PhotoHeight; y += 10)
        for (int x = 0; x < PhotoWidth; ++x)
            image.setPixel(x, y, qRgb(x, y % 256, 40));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 90));
    return buffer.data();
}

TEST_F(PhotosE2e, UploadedPhotoIsServedToTheClub) {
    // A plain nick and one with characters that mean something in a path or an address.
    const struct {
        std::string nick;
        QRgb colour;
    } members[] = {{"Bob", qRgb(200, 30, 30)}, {"Who?(2)", qRgb(30, 30, 200)}};
    for (const auto& m : members) {
        SCOPED_TRACE(m.nick);
        const QByteArray jpeg = PhotoJpeg(m.colour);
        ASSERT_TRUE(UploadMemberPhoto(jpeg, m.nick, account));
        // In the store, re-encoded: the same picture.
        QFile stored(QDir(photoFolder).filePath(QString::fromStdString(m.nick) + ".jpg"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(DecodeJpeg(stored.readAll()).image, DecodeJpeg(jpeg).image);

        const QImage photo = DownloadMemberPhoto(PhotoAddress(), m.nick);
        ASSERT_FALSE(photo.isNull());
        EXPECT_EQ(photo, DecodeJpeg(jpeg).image);
    }
    // A second upload replaces the photo.
    const QByteArray newer = PhotoJpeg(qRgb(20, 160, 20));
    ASSERT_TRUE(UploadMemberPhoto(newer, "Bob", account));
    EXPECT_EQ(DownloadMemberPhoto(PhotoAddress(), "Bob"), DecodeJpeg(newer).image);
}

TEST_F(PhotosE2e, MemberWithoutAPhotoHasNone) {
    ASSERT_TRUE(UploadMemberPhoto(PhotoJpeg(qRgb(200, 30, 30)), "Bob", account));
    EXPECT_TRUE(DownloadMemberPhoto(PhotoAddress(), "Alice").isNull());
}

} // namespace
