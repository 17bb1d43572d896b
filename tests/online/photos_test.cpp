// Member photos: which bytes count as a photo, the address of one, downloading it from a real
// HTTP server in the process, reading a chosen file, and what an upload refuses to send.

#include "online/photos.h"

#include "platform/ansi_text.h"
#include "platform/http_client.h"
#include "platform/pictures.h"
#include "support/test_http_server.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

QImage Sample(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + 2 * y) % 256));
    return image;
}

QByteArray Encoded(const QImage& image, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, 90));
    return buffer.data();
}

QByteArray Jpeg(int width, int height) {
    return Encoded(Sample(width, height), "JPEG");
}

// Mean difference per channel; JPEG is lossy, so a decoded photo is only close to its source.
double MeanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

// The bytes with more put in before the first occurrence of marker.
QByteArray InsertBefore(const QByteArray& bytes, const char* marker, const QByteArray& more) {
    const qsizetype at = bytes.indexOf(marker);
    EXPECT_GT(at, 0) << marker;
    return bytes.left(at) + more + bytes.mid(at);
}

struct PhotoCase {
    std::string name;
    QByteArray bytes;
    bool photo;
};

std::vector<PhotoCase> PhotoCases() {
    const QByteArray photo = Jpeg(PhotoWidth, PhotoHeight);
    QImage commented = Sample(PhotoWidth, PhotoHeight);
    commented.setText("Comment", QString(3000, QLatin1Char('c')));
    // Padding after the end marker makes a photo of the largest size allowed.
    const QByteArray largest = photo + QByteArray(MaxPhotoBytes - photo.size(), '\0');
    return {
        {"photo", photo, true},
        {"commented", Encoded(commented, "JPEG"), true},
        {"largest", largest, true},
        {"overOneMiB", largest + '\0', false},
        {"wider", Jpeg(PhotoWidth + 1, PhotoHeight), false},
        {"shorter", Jpeg(PhotoWidth, PhotoHeight - 1), false},
        {"turned", Jpeg(PhotoHeight, PhotoWidth), false},
        {"png", Encoded(Sample(PhotoWidth, PhotoHeight), "PNG"), false},
        {"truncated", photo.left(photo.size() / 2), false},
        // Decodes, but libjpeg warns of the stray bytes: the club would refuse it.
        {"strayBytesBeforeTheScan", InsertBefore(photo, "\xFF\xDA", "\x12\x34"), false},
        {"strayByteBeforeTheTables", InsertBefore(photo, "\xFF\xC4", "\x5A"), false},
        // Fill bytes before a marker are part of the format.
        {"fillBytesBeforeTheScan", InsertBefore(photo, "\xFF\xDA", "\xFF\xFF"), true},
        {"headerOnly", photo.left(photo.indexOf("\xFF\xDA")), false},
        {"empty", QByteArray(), false},
    };
}

// A photo is the very picture the same bytes decode to, and close to what was encoded.
void ExpectPhotoOf(const QImage& photo, const QByteArray& bytes) {
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(photo, DecodeJpeg(bytes).image);
    EXPECT_LT(MeanDifference(photo, Sample(PhotoWidth, PhotoHeight)), 4.0);
}

TEST(MemberPhotoTest, DecodesOnlyA200By250JpegOfAtMostOneMiB) {
    for (const PhotoCase& c : PhotoCases()) {
        SCOPED_TRACE(c.name);
        const QImage photo = DecodeMemberPhoto(c.bytes);
        if (c.photo)
            ExpectPhotoOf(photo, c.bytes);
        else
            EXPECT_TRUE(photo.isNull());
    }
}

// A marker segment: FF, the marker, the length (which counts itself) and the payload.
QByteArray Segment(int marker, const QByteArray& payload) {
    const qsizetype length = payload.size() + 2;
    QByteArray segment;
    segment += char(0xFF);
    segment += char(marker);
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return segment + payload;
}

// A frame header of one component.
QByteArray Frame(int marker, int width, int height) {
    const char payload[] = {
        8, char(height >> 8), char(height & 0xFF), char(width >> 8), char(width & 0xFF), 1, 1, 0x11,
        0};
    return Segment(marker, QByteArray(payload, sizeof payload));
}

TEST(MemberPhotoTest, HeaderWalkerReadsTheFirstFrameHeader) {
    const QByteArray soi("\xFF\xD8", 2);
    const QByteArray frame = Frame(0xC0, PhotoWidth, PhotoHeight);
    const QByteArray hidden = Frame(0xC0, 16, 16);
    const QSize photo(PhotoWidth, PhotoHeight);
    const struct {
        const char* name;
        QByteArray bytes;
        QSize size; // invalid: none
    } cases[] = {
        {"encoded photo", Jpeg(PhotoWidth, PhotoHeight), photo},
        {"baseline", soi + Segment(0xE0, "JFIF") + frame, photo},
        {"progressive", soi + Frame(0xC2, 640, 480), QSize(640, 480)},
        {"tables are no frames",
         soi + Segment(0xDB, "q") + Segment(0xC4, "h") + Segment(0xCC, "a") + Segment(0xC8, "j") +
             frame,
         photo},
        {"fill bytes", soi + "\xFF\xFF\xFF" + frame, photo},
        {"restart and TEM markers", soi + "\xFF\xD0\xFF\x01" + frame, photo},
        {"only the first frame counts", soi + hidden + frame, QSize(16, 16)},
        {"no start marker", frame + frame, {}},
        {"scan before the frame", soi + Segment(0xDA, "s") + frame, {}},
        {"end before the frame", soi + "\xFF\xD9" + frame, {}},
        {"stray byte", soi + "\x12" + frame, {}},
        // libjpeg skips the stuffed zero and reads the frame the length would step over.
        {"stuffed zero", soi + QByteArray("\xFF\x00\x00\x0F", 4) + hidden + frame, {}},
        {"length below two", soi + QByteArray("\xFF\xE0\x00\x01", 4) + frame, {}},
        {"segment past the end", soi + QByteArray("\xFF\xE0\xFF\xFF", 4) + frame, {}},
        {"frame cut short", soi + frame.left(8), {}},
        {"empty", QByteArray(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JpegHeaderSize(c.bytes), c.size) << c.name;
}

TEST(MemberPhotoTest, ChosenFileIsTakenOnlyWhenItIsAPhoto) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const PhotoCase& c : PhotoCases()) {
        SCOPED_TRACE(c.name);
        // Named .jpg whatever it holds.
        const QString path = dir.filePath(QString::fromStdString(c.name) + ".jpg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        const std::optional<QByteArray> read = ReadPhotoFile(path);
        ASSERT_EQ(read.has_value(), c.photo);
        if (read) {
            EXPECT_EQ(*read, c.bytes);
        }
    }
    EXPECT_FALSE(ReadPhotoFile(dir.filePath("missing.jpg")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.jpg"));
    EXPECT_FALSE(ReadPhotoFile(dir.filePath("folder.jpg")));
}

TEST(PhotoUrlTest, NickIsPercentEncodedAsUtf8) {
    const struct {
        const char* nickUtf8;
        const char* url;
    } cases[] = {
        {"Bob_1", "http://h/photos/Bob_1.jpg"},
        {"Who?", "http://h/photos/Who%3F.jpg"},
        {"a b#&+%/", "http://h/photos/a%20b%23%26%2B%25%2F.jpg"},
        {"Вася?", "http://h/photos/%D0%92%D0%B0%D1%81%D1%8F%3F.jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoUrl("http://h/photos/", ToAnsi(QString::fromUtf8(c.nickUtf8))), c.url)
            << c.nickUtf8;
}

class PhotoDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Get(R"(/photos/(.*)\.jpg)", [this](const httplib::Request& req,
                                                  httplib::Response& res) {
            std::lock_guard lock(mutex);
            targets.push_back(req.target);
            const auto found = photos.find(req.matches[1].str());
            if (found == photos.end()) {
                res.status = 404;
                res.set_content(missingBody, "text/plain");
                return;
            }
            res.set_content(found->second.constData(), size_t(found->second.size()), "image/jpeg");
        });
        server.Start();
    }
    void Serve(const std::string& nickUtf8, const QByteArray& bytes) {
        std::lock_guard lock(mutex);
        photos[nickUtf8] = bytes;
    }
    QImage Download(const std::string& nickUtf8) {
        return DownloadMemberPhoto(server.Url("/photos/"),
                                   ToAnsi(QString::fromStdString(nickUtf8)));
    }

    TestHttpServer server;
    std::mutex mutex;
    std::map<std::string, QByteArray> photos;
    std::string missingBody = "no photo";
    std::vector<std::string> targets;
};

TEST_F(PhotoDownloadTest, TakesOnlyWhatCountsAsAPhoto) {
    for (const PhotoCase& c : PhotoCases()) {
        SCOPED_TRACE(c.name);
        Serve(c.name, c.bytes);
        const QImage photo = Download(c.name);
        if (c.photo)
            ExpectPhotoOf(photo, c.bytes);
        else
            EXPECT_TRUE(photo.isNull());
    }
}

TEST_F(PhotoDownloadTest, MemberWithoutAPhotoGivesNone) {
    EXPECT_TRUE(Download("Nobody").isNull());
    // An error status with a photo as its body is no photo either.
    missingBody = Jpeg(PhotoWidth, PhotoHeight).toStdString();
    EXPECT_TRUE(Download("Nobody").isNull());
    EXPECT_TRUE(DownloadMemberPhoto(UnreachableUrl("/photos/"), "Bob").isNull());
}

TEST_F(PhotoDownloadTest, NickReachesTheServerPercentEncoded) {
    const QByteArray photo = Jpeg(PhotoWidth, PhotoHeight);
    Serve("Вася?", photo);
    ExpectPhotoOf(Download("Вася?"), photo);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "/photos/%D0%92%D0%B0%D1%81%D1%8F%3F.jpg");
    // A plain download: the client library's own User-Agent, not the club identifier.
    EXPECT_EQ(server.Requests().at(0).Header("User-Agent"), HttpClient().UserAgent().toStdString());
}

// A port that takes every connection and hangs up at once, counting them.
class HangingUpPort {
public:
    HangingUpPort() {
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{socket_.Fd(), POLLIN, 0};
                if (::poll(&p, 1, 20) != 1)
                    continue;
                const int client = ::accept(socket_.Fd(), nullptr, nullptr);
                if (client >= 0) {
                    ++connections_; // before the hang-up the client waits for
                    ::close(client);
                }
            }
        });
    }
    ~HangingUpPort() {
        stop_ = true;
        thread_.join();
    }
    int Port() const { return socket_.Port(); }
    int Connections() const { return connections_; }

private:
    LoopbackSocket socket_{4};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

TEST(PhotoUploadTest, RefusedNickOrPictureIsNeverSent) {
    HangingUpPort port;
    ASSERT_NE(port.Port(), 0);
    const PhotoUploadAccount account{QStringLiteral("127.0.0.1:%1").arg(port.Port()), "uploader",
                                     "s3cret", "/"};
    const QByteArray photo = Jpeg(PhotoWidth, PhotoHeight);
    const struct {
        const char* nickUtf8;
        QByteArray bytes;
    } refused[] = {
        {"Вася", photo},          // Cyrillic
        {"a/b", photo},           // would leave the folder
        {"two words", photo},     // a character the club refuses
        {"", photo},              // too short
        {"x", photo},             // too short
        {"ThirteenChars", photo}, // too long
        {"Bob", Jpeg(PhotoWidth + 1, PhotoHeight)},
        {"Bob", Encoded(Sample(PhotoWidth, PhotoHeight), "PNG")},
        {"Bob", InsertBefore(photo, "\xFF\xDA", "\x12\x34")}, // not clean
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(UploadMemberPhoto(c.bytes, ToAnsi(QString::fromUtf8(c.nickUtf8)), account))
            << c.nickUtf8;
        EXPECT_EQ(port.Connections(), 0) << c.nickUtf8;
    }

    // The port does notice an upload that is let through (which then fails on the hang-up).
    EXPECT_FALSE(UploadMemberPhoto(photo, "Bob", account));
    EXPECT_EQ(port.Connections(), 1);
}

} // namespace
