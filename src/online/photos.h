#pragma once
// Member photos: 200 x 250 JPEGs, read from the photo store over HTTP and uploaded over FTP.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

constexpr int PhotoWidth = 200;
constexpr int PhotoHeight = 250;
constexpr qsizetype MaxPhotoBytes = 1 << 20;

// The size the first frame header states, read without decoding anything; an invalid size
// when the bytes are no JPEG or end before that header.
QSize JpegHeaderSize(const QByteArray& bytes);
// A JPEG of at most 1 MiB whose header says 200 x 250 and that decodes cleanly (libjpeg warns
// of nothing), decoded; a null image for anything else.
QImage DecodeMemberPhoto(const QByteArray& bytes);
// The photo's address: the base, the nick (Windows-1251) percent-encoded as UTF-8, ".jpg".
QString PhotoUrl(const QString& photoAddress, const std::string& nickCp1251);
// GET on a short-lived client of its own (the library's default User-Agent, 5 s in all, at
// most 1 MiB read); the decoded photo, or a null image.
QImage DownloadMemberPhoto(const QString& photoAddress, const std::string& nickCp1251);
// Reads a chosen file once (at most 1 MiB); its bytes when they are a valid 200 x 250 JPEG.
std::optional<QByteArray> ReadPhotoFile(const QString& path);

// Where photos are uploaded: host ("name" or "name:port", 21 without one), the account, and
// the folder the file name is appended to.
struct PhotoUploadAccount {
    QString host;
    QString user;
    QString password;
    QString folder;
};
// The photo account of the build settings, deciphered.
PhotoUploadAccount BuildPhotoUploadAccount();

// Stores exactly these bytes over FTP (passive mode) under the photo folder + nick + ".jpg".
// Nothing is sent unless the nick passes the nick check and the bytes are a valid photo.
bool UploadMemberPhoto(const QByteArray& jpeg, const std::string& nickCp1251,
                       const PhotoUploadAccount& account);
// The same with the photo account of the build settings.
bool UploadMemberPhoto(const QByteArray& jpeg, const std::string& nickCp1251);
