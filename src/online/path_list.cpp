/*
 * Reads values out of the path list by plain text search: an entry is its key, one separator
 * character, then values each closed by "#". The readers that take a document only parse it. The
 * fetching lookups decipher the address, download with a short time limit and accept only valid
 * UTF-8. A HeldPathList puts one shared document in a function-local static, which the fetching
 * lookups answer from instead. The background fetch downloads on its own thread and posts the
 * result to the receiver's thread.
 */
#include "online/path_list.h"

#include "build_settings_plain.h"
#include "core/cipher.h"
#include "platform/ansi_text.h"
#include "platform/http_client.h"

#include <QMetaObject>
#include <QStringDecoder>
#include <QThread>

namespace {

const QString KeyPause = QStringLiteral("WTGamesPause");
const QString KeyWorldTopTen = QStringLiteral("WTGamesPatt");
const QString KeyStat = QStringLiteral("StatPath");
const QString KeyClub = QStringLiteral("AccPath");
const QString KeyDownload = QStringLiteral("DownLoad_Link_Zentiro");
const QString KeyStore = QStringLiteral("Google_Play_Link_Zentiro");
const QString KeyNews = QStringLiteral("NewsZentiro2.1");

// The value starting at from, up to the next "#"; from is moved past that "#".
QString NextValue(const QString& document, qsizetype& from) {
    // At or past the end (a key at the very end of the document, or its values used up), the value
    // is empty and from stays at size. Every further call is then empty too.
    if (from >= document.size()) {
        from = document.size();
        return {};
    }
    qsizetype end = document.indexOf(QLatin1Char('#'), from);
    // A last value with no closing "#" runs to the end of the document.
    if (end < 0)
        end = document.size();
    QString value = document.mid(from, end - from);
    // Past the "#". After a value that ran to the end this is size + 1, which the check above
    // catches on the next call.
    from = end + 1;
    return value;
}

// Where the first value of the key's entry starts (one separator character after the key).
std::optional<qsizetype> ValueStart(const QString& document, const QString& key) {
    const qsizetype at = document.indexOf(key);
    if (at < 0)
        return std::nullopt;
    // For "KeyA:one#two#", the key is at 0 with size 4, so the value starts at 5 on "o". NextValue
    // then gives "one" and leaves from on "t". The key is matched at its first occurrence anywhere
    // in the text.
    return at + key.size() + 1;
}

} // namespace

std::optional<QString> PathListValue(const QString& document, const QString& key) {
    auto start = ValueStart(document, key);
    if (!start)
        return std::nullopt;
    qsizetype from = *start;
    return NextValue(document, from);
}

QString PathListWorldTopTenIn(const QString& document) {
    // The pause key counts wherever it appears, whatever follows it, and it wins over a new
    // address. With neither key the answer is "old".
    if (document.contains(KeyPause))
        return QStringLiteral("pause");
    return PathListValue(document, KeyWorldTopTen).value_or(QStringLiteral("old"));
}

PathListLinksAndNewsResult PathListLinksAndNewsIn(const QString& document) {
    PathListLinksAndNewsResult result;
    result.DownloadLink = PathListValue(document, KeyDownload).value_or(QString());
    result.StoreLink = PathListValue(document, KeyStore).value_or(QString());
    if (auto start = ValueStart(document, KeyNews)) {
        qsizetype from = *start;
        // Only the exact value "Y" turns the news on. Values missing after it read as empty.
        result.NewsOn = NextValue(document, from) == QLatin1String("Y");
        result.NewsText1 = NextValue(document, from);
        result.NewsText2 = NextValue(document, from);
        result.NewsLink = NextValue(document, from);
    }
    return result;
}

namespace {

// The document the start-up fetched, while a HeldPathList lives.
struct Held {
    // active tells a held nullopt (an unreachable list) apart from no document being held.
    bool active = false;
    std::optional<QString> document;
};
Held& TheHeld() {
    static Held held;
    return held;
}

std::optional<QString> FetchDocument(std::string_view addressEnc) {
    const std::string address = CipherDecode(addressEnc, kEndpointKey);
    HttpClient client;
    // A stuck server must not hold up the start for long.
    client.SetTotalTimeoutMs(HttpClient::ShortDownloadLimitMs);
    const HttpResult answer = client.Get(FromAnsi(address));
    if (!answer.ok)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(answer.body);
    // Bytes that are not valid UTF-8 count as a failed fetch, so every lookup falls back.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> FetchPathList(std::string_view addressEnc) {
    // While a document is held there is no download at all. A held nullopt answers as a failed
    // fetch does.
    if (TheHeld().active)
        return TheHeld().document;
    return FetchDocument(addressEnc);
}

QString PathListWorldTopTen(std::string_view addressEnc) {
    const auto document = FetchPathList(addressEnc);
    return document ? PathListWorldTopTenIn(*document) : QStringLiteral("old");
}

QString PathListStat(std::string_view addressEnc) {
    const auto document = FetchPathList(addressEnc);
    return document ? PathListValue(*document, KeyStat).value_or(QString()) : QString();
}

QString PathListClub(std::string_view addressEnc) {
    const auto document = FetchPathList(addressEnc);
    return document ? PathListValue(*document, KeyClub).value_or(QString()) : QString();
}

PathListLinksAndNewsResult PathListLinksAndNews(std::string_view addressEnc) {
    const auto document = FetchPathList(addressEnc);
    return document ? PathListLinksAndNewsIn(*document) : PathListLinksAndNewsResult{};
}

QThread* FetchPathListInBackground(std::string_view addressEnc, QObject* receiver,
                                   std::function<void(std::optional<QString>)> done) {
    // The address is copied into the lambda, because the string_view passed in need not outlive
    // this call.
    QThread* thread = QThread::create([address = std::string(addressEnc), receiver,
                                       done = std::move(done)]() mutable {
        std::optional<QString> document = FetchDocument(address);
        // Queued, so done runs in the receiver's thread when its event loop reaches the call,
        // never on the fetching thread.
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), document = std::move(document)] { done(document); },
            Qt::QueuedConnection);
    });
    thread->start();
    return thread;
}

HeldPathList::HeldPathList(std::optional<QString> document) {
    // The state is one flag, not a count: constructing sets it, and the destructor clears it and
    // drops the document.
    TheHeld().active = true;
    TheHeld().document = std::move(document);
}

HeldPathList::~HeldPathList() {
    TheHeld().active = false;
    TheHeld().document.reset();
}
