#pragma once
// HTTP client over libcurl. Every request is HTTP/1.0 on a new connection; cookies set by a
// server live as long as the client object. Nothing here throws: every failure comes back in
// the result.

#include <QByteArray>
#include <QString>

#include <memory>

struct HttpResult {
    bool ok = false; // an answer arrived and its status is 2xx
    long status = 0; // HTTP status code; 0 when no answer arrived
    QByteArray body; // the answer's body, also for error statuses
    QString error;   // why it failed; empty when ok
};

class HttpClient {
public:
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int DefaultReadTimeoutMs = 10000;
    // Total limit of the short-lived clients of small downloads (path list, photos).
    static constexpr int ShortDownloadLimitMs = 5000;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Standing headers; each is sent only when not empty. Content-Type goes with POSTs only.
    void SetAccept(const QString& accept) { accept_ = accept; }
    void SetContentType(const QString& contentType) { contentType_ = contentType; }
    void SetUserAgent(const QString& userAgent) { userAgent_ = userAgent; }
    QString Accept() const { return accept_; }
    QString ContentType() const { return contentType_; }
    QString UserAgent() const { return userAgent_; }

    // Longest wait for the next byte of an answer; stays set for later requests.
    void SetReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }
    int ReadTimeoutMs() const { return readTimeoutMs_; }
    // Limit for a whole request, 0 for none (short-lived clients of small downloads).
    void SetTotalTimeoutMs(int ms) { totalTimeoutMs_ = ms; }
    int TotalTimeoutMs() const { return totalTimeoutMs_; }
    // Follows up to five redirects to http or https addresses; off by default.
    void SetFollowRedirects(bool on) { followRedirects_ = on; }

    HttpResult Get(const QString& url);
    // Sends the finished body as it is.
    HttpResult Post(const QString& url, const QByteArray& body);

private:
    HttpResult Perform(const QString& url, const QByteArray* body);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    QString accept_ = QStringLiteral("text/html, */*");
    QString contentType_ = QStringLiteral("text/html");
    QString userAgent_ = QStringLiteral("Mozilla/5.0 (compatible; Zentiro)");
    int readTimeoutMs_ = DefaultReadTimeoutMs;
    int totalTimeoutMs_ = 0;
    bool followRedirects_ = false;
};

// GETs the address with a client of its own, following redirects as a browser's download
// does, and stores the body at path (temporary file and rename, so a failed download leaves
// an existing file as it was). True when stored.
bool DownloadToFile(const QString& url, const QString& path, int totalTimeoutMs = 0);
