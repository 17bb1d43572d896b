#pragma once
// HTTP client over libcurl, which the first request loads (curl_library.h). Every request is
// HTTP/1.0 on a new connection; cookies set by a server live as long as the client object.
// Nothing here throws and nothing is retried: every failure comes back in the result.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

struct HttpResult {
    bool ok = false; // an answer arrived and its status is 2xx
    long status = 0; // HTTP status code; 0 when no answer arrived
    QByteArray body; // the answer's body, also for error statuses; empty when cut off
    QString error;   // why it failed; empty when ok
};

class HttpClient {
public:
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int DefaultReadTimeoutMs = 10000;
    // Total limit of the short-lived clients of small downloads (path list, photos).
    static constexpr int ShortDownloadLimitMs = 5000;
    // No request takes longer in all, whatever total limit is set.
    static constexpr int MaxRequestMs = 30000;
    // A longer answer is a failure, unless the limit is switched off.
    static constexpr int MaxAnswerBytes = 64 * 1024;
    static constexpr int MaxRedirects = 5;
    // The header lines of one answer together; a longer head fails (whatever curl's own limit).
    static constexpr int MaxHeaderBytes = 64 * 1024;
    // How long one wait for the network lasts before the time-outs are checked again and the
    // wait hook runs; this is also how late a time-out can fire.
    static constexpr int WaitSliceMs = 20;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Standing headers; each is sent only when not empty. Content-Type goes with POSTs only.
    void SetAccept(const QString& accept) { accept_ = accept; }
    void SetContentType(const QString& contentType) { contentType_ = contentType; }
    void SetUserAgent(const QString& userAgent) { userAgent_ = userAgent; }
    QString UserAgent() const { return userAgent_; }

    // Longest wait for the next byte of an answer; stays set for later requests.
    void SetReadTimeoutMs(int ms) { readTimeoutMs_ = ms; }
    int ReadTimeoutMs() const { return readTimeoutMs_; }
    // Limit for a whole request, 0 for none beyond MaxRequestMs (which also caps a larger one).
    void SetTotalTimeoutMs(int ms) { totalTimeoutMs_ = ms; }
    // Follows up to five redirects, each to an http or https address on the same host as the
    // first request (a redirect elsewhere fails); off by default.
    void SetFollowRedirects(bool on) { followRedirects_ = on; }
    // The longest answer body; a longer one fails as soon as it is announced or its bytes pass
    // the limit, so no more of it is ever held. 0 for none. MaxAnswerBytes by default.
    void SetAnswerLimit(qsizetype bytes) { answerLimit_ = bytes > 0 ? bytes : 0; }
    // The default limit on or no limit at all.
    void SetAnswerSizeLimited(bool on) { answerLimit_ = on ? MaxAnswerBytes : 0; }
    bool AnswerSizeLimited() const { return answerLimit_ > 0; }

    // Runs again and again while a request waits for the network, about every WaitSliceMs
    // (not at all for a request that is over sooner), so the program can keep its windows
    // painted and show that it is busy. The hook must not destroy this client. It must not
    // start another request on it either: such a request fails at once with an error. An
    // exception from the hook is dropped.
    void SetWaitHook(std::function<void()> hook) { waitHook_ = std::move(hook); }

    HttpResult Get(const QString& url);
    // Sends the finished body as it is.
    HttpResult Post(const QString& url, const QByteArray& body);

private:
    HttpResult Perform(const QString& url, const QByteArray* body);
    // One exchange, over by deadline; redirectUrl gets where a redirect answer points.
    HttpResult PerformOnce(const QString& url, const QByteArray* body,
                           std::chrono::steady_clock::time_point deadline, int totalMs,
                           QByteArray& redirectUrl);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    QString accept_ = QStringLiteral("text/html, */*");
    QString contentType_ = QStringLiteral("text/html");
    QString userAgent_ = QStringLiteral("Mozilla/5.0 (compatible; Zentiro)");
    int readTimeoutMs_ = DefaultReadTimeoutMs;
    int totalTimeoutMs_ = 0;
    bool followRedirects_ = false;
    qsizetype answerLimit_ = MaxAnswerBytes;
    bool busy_ = false;
    std::function<void()> waitHook_;
};

// GETs the address with a client of its own, following redirects on the same host, with a
// limit of MaxDownloadBytes, and stores the body at path (temporary file and rename, so a
// failed download leaves an existing file as it was). True when stored.
constexpr qsizetype MaxDownloadBytes = qsizetype(256) << 20;
bool DownloadToFile(const QString& url, const QString& path, int totalTimeoutMs = 0);
