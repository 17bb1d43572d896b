#include "platform/http_client.h"

#include "platform/files.h"

#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

void GlobalInitOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// State of one transfer as the callbacks see it. Any byte received restarts the read wait.
struct Transfer {
    QByteArray* body = nullptr;
    qsizetype maxBody = 0; // 0: no limit
    bool tooLarge = false;
    bool outOfMemory = false;
    size_t headerBytes = 0;
    bool headersTooLarge = false;
    Clock::time_point lastActivity;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = Clock::now();
    if (transfer->maxBody > 0 && bytes > size_t(transfer->maxBody - transfer->body->size())) {
        transfer->tooLarge = true;
        return 0; // aborts the transfer
    }
    try {
        transfer->body->append(data, qsizetype(bytes));
    } catch (const std::bad_alloc&) {
        transfer->outOfMemory = true;
        return 0;
    }
    return bytes;
}

// Headers are not kept; they count as a sign of life, up to a limit, so that endless header
// lines neither hold the request open nor fill the memory.
size_t ReceiveHeader(char*, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    transfer->lastActivity = Clock::now();
    transfer->headerBytes += bytes;
    if (transfer->headerBytes > size_t(HttpClient::MaxHeaderBytes)) {
        transfer->headersTooLarge = true;
        return 0; // aborts the transfer
    }
    return bytes;
}

int MsUntil(Clock::time_point moment, Clock::time_point now) {
    if (moment <= now)
        return 0;
    // Rounded up, so the wait never ends just before the moment and spins once more.
    return int(std::chrono::ceil<Ms>(moment - now).count());
}

} // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
    CURLM* multi = nullptr;
    ~Handle() {
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {
    GlobalInitOnce();
    handle_->curl = curl_easy_init();
    handle_->multi = curl_multi_init();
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
    // The wait hook may try to come back here; the handle is in use until this request ends.
    if (busy_) {
        result.error = QStringLiteral("Another request of this client is still running");
        return result;
    }
    busy_ = true;
    const int totalMs =
        totalTimeoutMs_ > 0 ? std::min(totalTimeoutMs_, MaxRequestMs) : MaxRequestMs;
    // Redirects share the limit of the whole request.
    const auto deadline = Clock::now() + Ms(totalMs);
    QString address = url.trimmed();
    const QString host = QUrl(address).host();
    for (int hop = 0;; ++hop) {
        QByteArray redirect;
        result = PerformOnce(address, body, deadline, totalMs, redirect);
        if (!followRedirects_ || result.status < 300 || result.status >= 400 || redirect.isEmpty())
            break;
        const QUrl next(QString::fromUtf8(redirect));
        const QString scheme = next.scheme().toLower();
        // Only on to where the address already pointed: no other host, no local file.
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            next.host().compare(host, Qt::CaseInsensitive) != 0 || host.isEmpty()) {
            result = HttpResult();
            result.error = QStringLiteral("Redirect to another place refused");
            break;
        }
        if (hop == MaxRedirects) {
            result = HttpResult();
            result.error = QStringLiteral("Too many redirects");
            break;
        }
        address = QString::fromUtf8(redirect);
        body = nullptr; // a redirected request goes on as a GET
    }
    busy_ = false;
    return result;
}

HttpResult HttpClient::PerformOnce(const QString& url, const QByteArray* body,
                                   std::chrono::steady_clock::time_point deadline, int totalMs,
                                   QByteArray& redirectUrl) {
    HttpResult result;
    CURL* curl = handle_->curl;
    CURLM* multi = handle_->multi;
    if (!curl || !multi) {
        result.error = QStringLiteral("HTTP client could not be created");
        return result;
    }
    curl_slist* headers = nullptr;
    bool attached = false;
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer; // outlives every callback curl may still make
    // Runs however the request ends: nothing of it may leak into the next one.
    auto cleanUp = [&] {
        if (attached)
            curl_multi_remove_handle(multi, curl);
        attached = false;
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
        curl_slist_free_all(headers);
        headers = nullptr;
    };
    try {
        const QByteArray address = url.toUtf8();
        const QByteArray accept = accept_.toUtf8();
        const QByteArray contentType = contentType_.toUtf8();
        const QByteArray userAgent = userAgent_.toUtf8();
        // A copy, so the hook may replace itself without pulling the running one away.
        const std::function<void()> hook = waitHook_;
        const int readTimeoutMs = readTimeoutMs_;
        const qsizetype limit = answerLimit_;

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

        const auto start = Clock::now();
        transfer.body = &result.body;
        transfer.maxBody = limit;
        transfer.lastActivity = start;

        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        // Redirects are followed above, one checked step at a time, never by curl itself.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeoutMs));
        // The loop below keeps the total limit; curl's own is the backstop for a step that
        // blocks, such as a name look-up without a resolver thread.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                         long(std::max(1, MsUntil(deadline, Clock::now()))));
        // Refuses an announced oversized answer before its body comes.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maxBody));
        curl_easy_setopt(curl, CURLOPT_USERAGENT,
                         userAgent.isEmpty() ? nullptr : userAgent.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        if (body) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->constData());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLMcode added = curl_multi_add_handle(multi, curl);
        if (added != CURLM_OK) {
            cleanUp();
            result.error = QString::fromUtf8(curl_multi_strerror(added));
            return result;
        }
        attached = true;

        // The easy interface looks at its time-outs only about once a second while a server
        // is silent; driving the transfer here checks them after every short wait.
        CURLcode code = CURLE_OK;
        bool finished = false;
        bool readTimedOut = false;
        bool totalTimedOut = false;
        QString multiError;
        curl_off_t uploaded = 0;
        auto lastHook = start;
        for (;;) {
            int running = 0;
            const CURLMcode performed = curl_multi_perform(multi, &running);
            if (performed != CURLM_OK) {
                multiError = QString::fromUtf8(curl_multi_strerror(performed));
                break;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
                    code = message->data.result;
                    finished = true;
                }
            }
            if (finished)
                break;
            if (running == 0) {
                multiError = QStringLiteral("Transfer ended without a result");
                break;
            }

            auto now = Clock::now();
            curl_off_t uploadedNow = 0;
            if (curl_easy_getinfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploadedNow) == CURLE_OK &&
                uploadedNow != uploaded) {
                uploaded = uploadedNow;
                transfer.lastActivity = now;
            }
            const auto readDeadline = transfer.lastActivity + Ms(readTimeoutMs);
            if (readTimeoutMs > 0 && now >= readDeadline) {
                readTimedOut = true;
                break;
            }
            if (now >= deadline) {
                totalTimedOut = true;
                break;
            }
            if (hook && now - lastHook >= Ms(WaitSliceMs)) {
                lastHook = now;
                try {
                    hook();
                } catch (...) {
                }
                now = Clock::now();
            }

            int waitMs = std::min(WaitSliceMs, MsUntil(deadline, now));
            if (readTimeoutMs > 0)
                waitMs = std::min(waitMs, MsUntil(readDeadline, now));
            long curlWaitMs = -1;
            if (curl_multi_timeout(multi, &curlWaitMs) == CURLM_OK && curlWaitMs >= 0)
                waitMs = std::min(waitMs, int(curlWaitMs));
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* location = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            redirectUrl = location;
        const bool pastDeadline = Clock::now() >= deadline;
        cleanUp();

        const bool failed = !finished || code != CURLE_OK;
        if (failed) {
            // A part of an answer is of no use to anyone.
            result.body.clear();
            if (readTimedOut)
                result.error = QStringLiteral("Read timed out");
            else if (totalTimedOut || (code == CURLE_OPERATION_TIMEDOUT && pastDeadline))
                result.error = QStringLiteral("Request took longer than %1 ms").arg(totalMs);
            else if (transfer.headersTooLarge)
                result.error =
                    QStringLiteral("Answer headers larger than %1 bytes").arg(MaxHeaderBytes);
            else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                result.error = QStringLiteral("Answer larger than %1 bytes").arg(limit);
            else if (transfer.outOfMemory)
                result.error = QStringLiteral("Out of memory for the answer");
            else if (!multiError.isEmpty())
                result.error = multiError;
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
        cleanUp();
        result = HttpResult();
        result.error = QStringLiteral("HTTP request failed");
    }
    return result;
}

bool DownloadToFile(const QString& url, const QString& path, int totalTimeoutMs) {
    HttpClient client;
    client.SetTotalTimeoutMs(totalTimeoutMs);
    client.SetFollowRedirects(true);
    // A release file is far larger than any answer of the game's services.
    client.SetAnswerLimit(MaxDownloadBytes);
    const HttpResult result = client.Get(url);
    if (!result.ok)
        return false;
    return AtomicWriteFile(path, result.body);
}
