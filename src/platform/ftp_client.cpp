/*
 * Uploads to an FTP server through the lazily loaded libcurl table. FtpStoreFile and FtpStoreBytes
 * each wrap their source in a read callback and hand it to Store. Store checks the host, builds
 * the URL, sets up one easy handle and performs the transfer synchronously. Failures come back as
 * text in FtpResult.
 */
#include "platform/ftp_client.h"

#include "platform/curl_library.h"

#include <QFile>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* userData) {
    auto* file = static_cast<QFile*>(userData);
    qint64 n = file->read(buffer, static_cast<qint64>(size * count));
    // A failed read aborts the transfer instead of being taken as the end of the data.
    return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

struct ByteSource {
    const QByteArray* bytes;
    qsizetype position = 0;
};

size_t ReadFromBytes(char* buffer, size_t size, size_t count, void* userData) {
    auto* source = static_cast<ByteSource*>(userData);
    // Hands out what is left, up to the buffer's size. With 10 bytes, position 8 and a 16-byte
    // buffer, n is 2; the next call returns 0, which ends the upload.
    const qsizetype n =
        std::min(static_cast<qsizetype>(size * count), source->bytes->size() - source->position);
    std::memcpy(buffer, source->bytes->constData() + source->position, static_cast<size_t>(n));
    source->position += n;
    return static_cast<size_t>(n);
}

QString EncodedPath(const QString& remotePath) {
    // Each segment is encoded on its own, so the slashes stay separators: "folder/a b.jpg" becomes
    // "/folder/a%20b.jpg". A leading slash leaves an empty first segment and is kept.
    QStringList segments = remotePath.split(QLatin1Char('/'));
    for (QString& s : segments)
        s = QString::fromLatin1(QUrl::toPercentEncoding(s));
    QString path = segments.join(QLatin1Char('/'));
    return path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
}

// One upload of size bytes produced by read from data.
FtpResult Store(const QString& host, const QString& user, const QString& password,
                const QString& remotePath, curl_read_callback read, void* data, qint64 size,
                int totalTimeoutMs) {
    FtpResult result;
    QString hostPort = host.trimmed();
    // A slash or an at sign would let the host carry a path or credentials into the URL.
    if (hostPort.isEmpty() || hostPort.contains(QLatin1Char('/')) ||
        hostPort.contains(QLatin1Char('@'))) {
        result.error = QStringLiteral("bad host");
        return result;
    }
    // A host without a colon gets the default FTP port: "name" becomes "name:21".
    if (!hostPort.contains(QLatin1Char(':')))
        hostPort += QStringLiteral(":21");
    const QByteArray url = (QStringLiteral("ftp://") + hostPort + EncodedPath(remotePath)).toUtf8();

    const CurlFunctions* api = Curl();
    if (!api) {
        result.error = QStringLiteral("the FTP library could not be loaded");
        return result;
    }
    // The handle is cleaned up on every return below.
    std::unique_ptr<CURL, void (*)(CURL*)> curl(api->EasyInit(), api->EasyCleanup);
    if (!curl) {
        result.error = QStringLiteral("no FTP client");
        return result;
    }
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    // libcurl writes its detailed message here during the transfer, so this buffer must outlive
    // EasyPerform.
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    api->EasySetOpt(c, CURLOPT_URL, url.constData());
    api->EasySetOpt(c, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    api->EasySetOpt(c, CURLOPT_USERNAME, userBytes.constData());
    api->EasySetOpt(c, CURLOPT_PASSWORD, passwordBytes.constData());
    api->EasySetOpt(c, CURLOPT_UPLOAD, 1L);
    api->EasySetOpt(c, CURLOPT_READFUNCTION, read);
    api->EasySetOpt(c, CURLOPT_READDATA, data);
    api->EasySetOpt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    // The remote folders must already exist; none are created.
    api->EasySetOpt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, 0L);
    api->EasySetOpt(c, CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    // A peer that stops answering fails after this wait, not only at the end of the total.
    api->EasySetOpt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(FtpReplyTimeoutMs / 1000));
    api->EasySetOpt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs));
    api->EasySetOpt(c, CURLOPT_NOSIGNAL, 1L);
    api->EasySetOpt(c, CURLOPT_ERRORBUFFER, errorText);
    // Passive mode is libcurl's default for FTP (no CURLOPT_FTPPORT).
    CURLcode rc = api->EasyPerform(c);
    if (rc != CURLE_OK) {
        // The buffer's detail is preferred; when curl left it empty, the generic text for the code
        // is used instead.
        result.error = QString::fromUtf8(errorText[0] ? errorText : api->EasyStrError(rc));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace

FtpResult FtpStoreFile(const QString& host, const QString& user, const QString& password,
                       const QString& remotePath, const QString& localFile, int totalTimeoutMs) {
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        FtpResult result;
        result.error = QStringLiteral("cannot read %1").arg(localFile);
        return result;
    }
    return Store(host, user, password, remotePath, ReadFromFile, &file, file.size(),
                 totalTimeoutMs);
}

FtpResult FtpStoreBytes(const QString& host, const QString& user, const QString& password,
                        const QString& remotePath, const QByteArray& bytes, int totalTimeoutMs) {
    ByteSource source{&bytes};
    return Store(host, user, password, remotePath, ReadFromBytes, &source, bytes.size(),
                 totalTimeoutMs);
}
