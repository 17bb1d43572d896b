#pragma once
// FTP upload of one file or of bytes in memory (passive mode), as the photo store expects it.
// Over libcurl, which is loaded when first needed (curl_library.h).

#include <QByteArray>
#include <QString>

struct FtpResult {
    bool ok = false;
    QString error; // why it failed; empty when ok
};

// Longest wait for each reply of the server.
constexpr int FtpReplyTimeoutMs = 10000;

// Connects to host ("name" or "name:port"; port 21 without one) with the account, stores the
// local file unchanged under remotePath ("/folder/name.jpg"), and disconnects. Every path
// segment is percent-encoded, so any file name reaches the server as one name.
FtpResult FtpStoreFile(const QString& host, const QString& user, const QString& password,
                       const QString& remotePath, const QString& localFile,
                       int totalTimeoutMs = 30000);
// The same for bytes in memory: exactly these bytes are stored.
FtpResult FtpStoreBytes(const QString& host, const QString& user, const QString& password,
                        const QString& remotePath, const QByteArray& bytes,
                        int totalTimeoutMs = 30000);
