// Member photos uploaded over FTP into the reference server's photo folder and read back from
// the reference server, as the profile and account windows do.

#include "reference_server.h"

#include "online/photos.h"
#include "platform/pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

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
        ASSERT_TRUE(QDir().mkpath(photoFolder));
        // The upload account as the operator configured it, not as the program deciphers it.
        const QString user = ServicesValue("ftp_user");
        const QString password = ServicesValue("ftp_password");
        ASSERT_FALSE(user.isEmpty());
        const char* script = R"(
import os
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_user(os.environ["ZFTP_USER"], os.environ["ZFTP_PASSWORD"],
                    os.environ["ZFTP_ROOT"], perm="elw")
FTPHandler.authorizer = authorizer
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.address[1], flush=True)
server.serve_forever()
)";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZFTP_USER", user);
        env.insert("ZFTP_PASSWORD", password);
        env.insert("ZFTP_ROOT", photoFolder);
        ftp.setProcessEnvironment(env);
        ftp.start("/usr/bin/python3", {"-c", script});
        ASSERT_TRUE(ftp.waitForStarted(5000));
        ASSERT_TRUE(ftp.waitForReadyRead(10000)) << ftp.readAllStandardError().toStdString();
        const QByteArray port = ftp.readLine().trimmed();
        ASSERT_FALSE(port.isEmpty());

        account = BuildPhotoUploadAccount();
        account.host = "127.0.0.1:" + QString::fromLatin1(port);
        // The FTP root is the photo folder itself, as scripts/services serves it.
        account.folder = "/";
    }
    void TearDown() override {
        ftp.kill();
        ftp.waitForFinished(3000);
        ReferenceServer::TearDown();
    }

    QString PhotoAddress() const { return base + "/photos/"; }

    QString photoFolder;
    QProcess ftp;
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
        QFile stored(QDir(photoFolder).filePath(QString::fromStdString(m.nick) + ".jpg"));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), jpeg);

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
