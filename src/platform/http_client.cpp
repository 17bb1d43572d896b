#include "platform/http_client.h"

#include "platform/curl_library.h"
#include "platform/file_system.h"

#include <QUrl>

#include <algorithm>
#include <chrono>
#include <new>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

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

// Made at the first request, so a client that never sends one never loads the library.
struct HttpClient::Handle {
    bool tried = false;
    const CurlFunctions* curlApi = nullptr;
    CURL* curl = nullptr;
    CURLM* multi = nullptr;

    // The library's functions, or null with error set when this client cannot send.
    const CurlFunctions* Ready(QString& error) {
        if (!tried) {
            tried = true;
            curlApi = Curl();
            if (curlApi) {
                curl = curlApi->EasyInit();
                multi = curlApi->MultiInit();
                // An empty cookie file switches the cookie engine on, in memory only.
                if (curl)
                    curlApi->EasySetOpt(curl, CURLOPT_COOKIEFILE, "");
            }
        }
        if (!curlApi)
            error = QStringLiteral("The HTTP library could not be loaded");
        else if (!curl || !multi)
            error = QStringLiteral("HTTP client could not be created");
        else
            return curlApi;
        return nullptr;
    }

    ~Handle() {
        if (multi)
            curlApi->MultiCleanup(multi);
        if (curl)
            curlApi->EasyCleanup(curl);
    }
};

HttpClient::HttpClient() : handle_(std::make_unique<Handle>()) {}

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
    const CurlFunctions* api = handle_->Ready(result.error);
    if (!api)
        return result;
    CURL* curl = handle_->curl;
    CURLM* multi = handle_->multi;
    curl_slist* headers = nullptr;
    bool attached = false;
    char errorText[CURL_ERROR_SIZE] = {};
    Transfer transfer; // outlives every callback curl may still make
    // Runs however the request ends: nothing of it may leak into the next one.
    auto cleanUp = [&] {
        if (attached)
            api->MultiRemoveHandle(multi, curl);
        attached = false;
        api->EasySetOpt(curl, CURLOPT_HTTPHEADER, nullptr);
        api->EasySetOpt(curl, CURLOPT_POSTFIELDS, nullptr);
        api->EasySetOpt(curl, CURLOPT_ERRORBUFFER, nullptr);
        api->EasySetOpt(curl, CURLOPT_WRITEDATA, nullptr);
        api->EasySetOpt(curl, CURLOPT_HEADERDATA, nullptr);
        api->SlistFreeAll(headers);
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

        auto addHeader = [&headers, api](const QByteArray& line) {
            if (curl_slist* grown = api->SlistAppend(headers, line.constData()))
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

        api->EasySetOpt(curl, CURLOPT_URL, address.constData());
        api->EasySetOpt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        api->EasySetOpt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        api->EasySetOpt(curl, CURLOPT_FRESH_CONNECT, 1L);
        api->EasySetOpt(curl, CURLOPT_FORBID_REUSE, 1L);
        // Redirects are followed above, one checked step at a time, never by curl itself.
        api->EasySetOpt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        api->EasySetOpt(curl, CURLOPT_NOSIGNAL, 1L);
        api->EasySetOpt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        api->EasySetOpt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        api->EasySetOpt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(ConnectTimeoutMs));
        // The loop below keeps the total limit; curl's own is the backstop for a step that
        // blocks, such as a name look-up without a resolver thread.
        api->EasySetOpt(curl, CURLOPT_TIMEOUT_MS,
                        long(std::max(1, MsUntil(deadline, Clock::now()))));
        // Refuses an announced oversized answer before its body comes.
        api->EasySetOpt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(transfer.maxBody));
        api->EasySetOpt(curl, CURLOPT_USERAGENT,
                        userAgent.isEmpty() ? nullptr : userAgent.constData());
        api->EasySetOpt(curl, CURLOPT_HTTPHEADER, headers);
        api->EasySetOpt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
        api->EasySetOpt(curl, CURLOPT_WRITEDATA, &transfer);
        api->EasySetOpt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
        api->EasySetOpt(curl, CURLOPT_HEADERDATA, &transfer);
        api->EasySetOpt(curl, CURLOPT_ERRORBUFFER, errorText);
        if (body) {
            api->EasySetOpt(curl, CURLOPT_POST, 1L);
            api->EasySetOpt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            api->EasySetOpt(curl, CURLOPT_POSTFIELDS, body->constData());
        } else {
            api->EasySetOpt(curl, CURLOPT_HTTPGET, 1L);
        }

        const CURLMcode added = api->MultiAddHandle(multi, curl);
        if (added != CURLM_OK) {
            cleanUp();
            result.error = QString::fromUtf8(api->MultiStrError(added));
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
            const CURLMcode performed = api->MultiPerform(multi, &running);
            if (performed != CURLM_OK) {
                multiError = QString::fromUtf8(api->MultiStrError(performed));
                break;
            }
            int queued = 0;
            while (CURLMsg* message = api->MultiInfoRead(multi, &queued)) {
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
            if (api->EasyGetInfo(curl, CURLINFO_SIZE_UPLOAD_T, &uploadedNow) == CURLE_OK &&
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
            if (api->MultiTimeout(multi, &curlWaitMs) == CURLM_OK && curlWaitMs >= 0)
                waitMs = std::min(waitMs, int(curlWaitMs));
            api->MultiPoll(multi, nullptr, 0, waitMs, nullptr);
        }
        api->EasyGetInfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* location = nullptr;
        if (api->EasyGetInfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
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
                result.error = QString::fromUtf8(api->EasyStrError(code));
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
