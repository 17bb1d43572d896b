#pragma once
// The server's path list: a small text document through which the server can move the
// service addresses, pause the World Top Ten and hand out links and news. Each lookup fetches
// the document anew; any failure gives its fallback, silently.

#include <QString>

#include <functional>
#include <optional>
#include <string_view>

class QObject;
class QThread;

struct PathListLinksAndNewsResult {
    QString DownloadLink;
    QString StoreLink;
    bool NewsOn = false;
    QString NewsText1;
    QString NewsText2;
    QString NewsLink;
};

// Pure reading of a document.
// The value of the first occurrence of key: from the second character after the key up to the
// next "#" (or the end); nullopt when the key does not occur.
std::optional<QString> PathListValue(const QString& document, const QString& key);
QString PathListWorldTopTenIn(const QString& document);
PathListLinksAndNewsResult PathListLinksAndNewsIn(const QString& document);

// The document from the enciphered address (endpoint key); nullopt on any failure.
std::optional<QString> FetchPathList(std::string_view addressEnc);

// "pause", the new World Top Ten address, or "old".
QString PathListWorldTopTen(std::string_view addressEnc);
// The new statistics address, or empty.
QString PathListStat(std::string_view addressEnc);
// The new club address, or empty.
QString PathListClub(std::string_view addressEnc);
PathListLinksAndNewsResult PathListLinksAndNews(std::string_view addressEnc);

// The start-up reads one copy of the document, fetched off the GUI thread so that a slow
// server does not hold up the first window. done runs in the receiver's thread with the
// document (nullopt on any failure). The returned thread is already running; the receiver
// must live until it has finished.
QThread* FetchPathListInBackground(std::string_view addressEnc, QObject* receiver,
                                   std::function<void(std::optional<QString>)> done);

// While one lives, every lookup above reads this document instead of fetching it (nullopt
// answers as an unreachable list does). For the GUI thread only.
class HeldPathList {
public:
    explicit HeldPathList(std::optional<QString> document);
    ~HeldPathList();
    HeldPathList(const HeldPathList&) = delete;
    HeldPathList& operator=(const HeldPathList&) = delete;
};
