#include "online/photos.h"

#include "build_settings.h"
#include "core/account_field_check.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/ftp_client.h"
#include "platform/http_client.h"
#include "platform/pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QUrl>

namespace {

int Byte(const QByteArray& bytes, qsizetype at) {
    return static_cast<unsigned char>(bytes[at]);
}

int Word(const QByteArray& bytes, qsizetype at) {
    return Byte(bytes, at) << 8 | Byte(bytes, at + 1);
}

QString Decipher(std::string_view enciphered) {
    return FromAnsi(CipherDecode(enciphered, kClubKey));
}

} // namespace

QSize JpegHeaderSize(const QByteArray& bytes) {
    if (bytes.size() < 4 || Byte(bytes, 0) != 0xFF || Byte(bytes, 1) != 0xD8)
        return {};
    qsizetype at = 2;
    while (at + 1 < bytes.size()) {
        if (Byte(bytes, at) != 0xFF)
            return {};
        while (at < bytes.size() && Byte(bytes, at) == 0xFF) // fill bytes
            ++at;
        if (at + 2 >= bytes.size())
            return {};
        const int marker = Byte(bytes, at++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length of their own
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA)
            return {}; // image data or an end before any frame header
        // No marker: libjpeg skips it as stray data, and would read a frame header hidden in
        // what follows, which a length here would step over.
        if (marker == 0x00)
            return {};
        const int length = Word(bytes, at);
        if (length < 2)
            return {};
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 7 > bytes.size())
                return {};
            return QSize(Word(bytes, at + 5), Word(bytes, at + 3));
        }
        at += length;
    }
    return {};
}

QImage DecodeMemberPhoto(const QByteArray& bytes) {
    const QSize photoSize(PhotoWidth, PhotoHeight);
    // The header is checked first, so no other size is ever decoded.
    if (bytes.size() > MaxPhotoBytes || JpegHeaderSize(bytes) != photoSize)
        return {};
    // Only a photo that decodes without a single warning: the club would not serve another.
    const JpegPicture picture = DecodeJpeg(bytes);
    if (!picture.Ok() || picture.warnings > 0 || picture.image.size() != photoSize)
        return {};
    return picture.image;
}

QString PhotoUrl(const QString& photoAddress, const std::string& nickCp1251) {
    // A nick may hold "?" and other characters that would end or change the path.
    return photoAddress + QString::fromLatin1(QUrl::toPercentEncoding(FromAnsi(nickCp1251))) +
           QStringLiteral(".jpg");
}

QImage DownloadMemberPhoto(const QString& photoAddress, const std::string& nickCp1251) {
    HttpClient client;
    client.SetTotalTimeoutMs(HttpClient::ShortDownloadLimitMs);
    // A photo is larger than the answers of the scripts; a larger one stops the download.
    client.SetAnswerLimit(MaxPhotoBytes);
    const HttpResult answer = client.Get(PhotoUrl(photoAddress, nickCp1251));
    if (!answer.ok)
        return {};
    return DecodeMemberPhoto(answer.body);
}

std::optional<QByteArray> ReadPhotoFile(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed tells a file that is too large.
    const QByteArray bytes = file.read(MaxPhotoBytes + 1);
    if (DecodeMemberPhoto(bytes).isNull())
        return std::nullopt;
    return bytes;
}

PhotoUploadAccount BuildPhotoUploadAccount() {
    return {Decipher(kPhotoHostEnc), Decipher(kPhotoUserEnc), Decipher(kPhotoPasswordEnc),
            Decipher(kPhotoFolderEnc)};
}

bool UploadMemberPhoto(const QByteArray& jpeg, const std::string& nickCp1251,
                       const PhotoUploadAccount& account) {
    // The nick names the file on the server: only one the club accepts, and only a photo the
    // club can show.
    if (CheckAccountField(nickCp1251, afNick) != ftLatin || DecodeMemberPhoto(jpeg).isNull())
        return false;
    // The FTP client percent-encodes every path segment, the nick among them.
    const QString remotePath = account.folder + FromAnsi(nickCp1251) + QStringLiteral(".jpg");
    return FtpStoreBytes(account.host, account.user, account.password, remotePath, jpeg,
                         HttpClient::MaxRequestMs)
        .ok;
}

bool UploadMemberPhoto(const QByteArray& jpeg, const std::string& nickCp1251) {
    return UploadMemberPhoto(jpeg, nickCp1251, BuildPhotoUploadAccount());
}
