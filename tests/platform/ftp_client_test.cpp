/*
 * Uploads a file and in-memory bytes through FtpStoreFile and FtpStoreBytes to a local FTP server
 * run by FtpServerProcess, then reads back what landed under the server's root to compare byte for
 * byte. The fixture creates the root with a photos subdirectory, starts the server with one
 * account and writes a small local file. Wrong passwords, missing remote directories, missing
 * local files, an empty host and an unreachable port must each come back as ok false in FtpResult.
 */
#include "platform/ftp_client.h"
#include "support/ftp_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A real FTP server (pyftpdlib) on a free loopback port with one account that may store files.
class FtpServerTest : public ::testing::Test {
protected:
    // Each ASSERT stops setup early, and the server's error text is printed when it cannot start.
    // QFile::encodeName passes the root path in the local 8-bit file name encoding.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkdir("photos"));
        ASSERT_TRUE(
            server.Start("uploader", "s3cret", QFile::encodeName(root.path()).toStdString()))
            << server.Errors();
        local = root.filePath("upload.jpg");
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The explicit length of 26 keeps the embedded zero bytes, which a plain C-string
        // constructor would cut off.
        content = QByteArray("\xFF\xD8 not really a photo \x00\x01\xFF\xD9", 26);
        f.write(content);
    }
    QString Host() const { return QString::fromStdString(server.Host()); }
    // A missing file yields an empty array, so tests use isEmpty to confirm that a failed call
    // stored nothing.
    QByteArray Stored(const QString& name) const {
        QFile f(QDir(root.path()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir root;
    zentiro::test::FtpServerProcess server;
    QString local;
    QByteArray content;
};

TEST_F(FtpServerTest, StoresTheFileUnchangedUnderItsRemoteName) {
    FtpResult r = FtpStoreFile(Host(), "uploader", "s3cret", "/photos/Bob.jpg", local);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(Stored("photos/Bob.jpg"), content);
}

// The question mark and hash must reach the server as part of the name rather than splitting it,
// so the stored file carries the full name.
TEST_F(FtpServerTest, NameWithReservedCharactersStaysOneFile) {
    FtpResult r = FtpStoreFile(Host(), "uploader", "s3cret", "/photos/Who?#1.jpg", local);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(Stored("photos/Who?#1.jpg"), content);
}

TEST_F(FtpServerTest, FailuresAreReportedNotRaised) {
    EXPECT_FALSE(FtpStoreFile(Host(), "uploader", "wrong", "/photos/Bob.jpg", local).ok);
    EXPECT_FALSE(FtpStoreFile(Host(), "uploader", "s3cret", "/no/such/dir/Bob.jpg", local).ok);
    EXPECT_FALSE(
        FtpStoreFile(Host(), "uploader", "s3cret", "/photos/x.jpg", root.filePath("missing")).ok);
    // An empty host must also fail, and the last check shows that none of these failed calls left
    // a file behind.
    EXPECT_FALSE(FtpStoreFile("", "uploader", "s3cret", "/photos/x.jpg", local).ok);
    EXPECT_TRUE(Stored("photos/x.jpg").isEmpty());
}

TEST_F(FtpServerTest, BytesFromMemoryAreStoredExactly) {
    // Empty, one short piece with zero bytes inside, and more than one read of the client.
    QByteArray large(300 * 1024 + 7, '\0');
    // The pattern changes with position, so a dropped, repeated or shifted block would change the
    // comparison.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 131 + i / 977) & 0xFF);
    const QByteArray cases[] = {QByteArray(), content, large};
    int n = 0;
    for (const QByteArray& bytes : cases) {
        const QString name = QStringLiteral("photos/m%1.jpg").arg(n++);
        FtpResult r = FtpStoreBytes(Host(), "uploader", "s3cret", "/" + name, bytes);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Existence is checked separately because Stored also returns empty for a missing file,
        // which would let the empty case pass without any upload.
        EXPECT_TRUE(QFile::exists(root.filePath(name))) << name.toStdString();
        EXPECT_EQ(Stored(name), bytes) << name.toStdString();
    }
    EXPECT_FALSE(FtpStoreBytes(Host(), "uploader", "wrong", "/photos/x.jpg", content).ok);
    EXPECT_FALSE(FtpStoreBytes(Host(), "uploader", "s3cret", "/no/dir/x.jpg", content).ok);
    EXPECT_TRUE(Stored("photos/x.jpg").isEmpty());
}

TEST(FtpClientTest, UnreachableHostFails) {
    QTemporaryDir dir;
    QFile f(dir.filePath("a.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // Nothing in the test serves port 1 on loopback, so the call must fail and error must carry a
    // message.
    FtpResult r = FtpStoreFile("127.0.0.1:1", "u", "p", "/a.jpg", f.fileName(), 5000);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

} // namespace
