#include "platform/http_client.h"

#include "platform/files.h"

#include <curl/curl.h>

#include <chrono>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;

void GlobalInitOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// Progress of one transfer, for the read time-out: any byte moved restarts the wait.
struct Transfer {
    QByteArray* body = nullptr;
    bool outOfMemory = false;
    int readTimeoutMs = 0;
    bool readTimedOut = false;
    Clock::time_point lastActivity;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    try {
        transfer->body->append(data, qsizetype(bytes));
    } catch (const std::bad_alloc&) {
        transfer->outOfMemory = true;
        return 0; // aborts the transfer
    }
    return bytes;
}

int Progress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto* transfer = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    if (downNow != transfer->lastDown || upNow != transfer->lastUp) {
        transfer->lastDown = downNow;
        transfer->lastUp = upNow;
        transfer->lastActivity = now;
        return 0;
    }
    if (transfer->readTimeoutMs > 0 &&
        now - transfer->lastActivity >= std::chrono::milliseconds(transfer->readTimeoutMs)) {
        transfer->readTimedOut = true;
        return 1; // aborts the transfer
    }
    return 0;
}

} // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
    ~Handle() {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
    GlobalInitOnce();
    handle_->curl = curl_easy_init();
    if (handle_->curl) {
        // An empty cookie file switches the cookie engine on, in memory only.
        curl_easy_setopt(handle_->curl, CURLOPT_COOKIEFILE, "");
    }
}

HttpClient::~HttpClient() = default;

HttpResult HttpClient::Get(const QString& url) {
    return Perform(url, nullptr);
}

HttpResult HttpClient::Post(const QString& url, const QByteArray& body) {
    return Perform(url, &body);
}

HttpResult HttpClient::Perform(const QString& url, const QByteArray* body) {
    HttpResult result;
    CURL* curl = handle_->curl;
    if (!curl) {
        result.error = QStringLiteral("HTTP client could not be created");
        return result;
    }
    try {
        const QByteArray address = url.trimmed().toUtf8();
        const QByteArray accept = accept_.toUtf8();
        const QByteArray contentType = contentType_.toUtf8();
        const QByteArray userAgent = userAgent_.toUtf8();

        curl_slist* headers = nullptr;
        auto addHeader = [&headers](const QByteArray& line) {
            if (curl_slist* grown = curl_slist_append(headers, line.constData()))
                headers = grown;
        };
        // Without a value curl would send its own default or nothing; "Name:" removes it.
        addHeader(accept.isEmpty() ? QByteArray("Accept:") : "Accept: " + accept);
        if (body)
            addHeader(contentType.isEmpty() ? QByteArray("Content-Type:")
                                            : "Content-Type: " + contentType);
        addHeader("Expect:");

        Transfer transfer;
        transfer.body = &result.body;
        transfer.readTimeoutMs = readTimeoutMs_;
        transfer.lastActivity = Clock::now();
        char errorText[CURL_ERROR_SIZE] = {};

        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, followRedirects_ ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalTimeoutMs_ > 0 ? totalTimeoutMs_ : 0));
        curl_easy_setopt(curl, CURLOPT_USERAGENT,
                         userAgent.isEmpty() ? nullptr : userAgent.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        if (body) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);

        // Nothing of this request may leak into the next one.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, nullptr);
        curl_slist_free_all(headers);

        if (code != CURLE_OK) {
            if (transfer.readTimedOut)
                result.error = QStringLiteral("Read timed out");
            else if (transfer.outOfMemory)
                result.error = QStringLiteral("Answer too large");
            else if (errorText[0])
                result.error = QString::fromUtf8(errorText);
            else
                result.error = QString::fromUtf8(curl_easy_strerror(code));
            result.ok = false;
            return result;
        }
        result.ok = result.status >= 200 && result.status < 300;
        if (!result.ok)
            result.error = QStringLiteral("HTTP status %1").arg(result.status);
    } catch (...) {
        result.ok = false;
        result.error = QStringLiteral("HTTP request failed");
    }
    return result;
}

bool DownloadToFile(const QString& url, const QString& path, int totalTimeoutMs) {
    HttpClient client;
    client.SetTotalTimeoutMs(totalTimeoutMs);
    client.SetFollowRedirects(true);
    const HttpResult result = client.Get(url);
    if (!result.ok)
        return false;
    return AtomicWriteFile(path, result.body);
}
