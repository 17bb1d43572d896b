/*
 * Opens web addresses through the desktop and reads and writes clipboard text and the pointer
 * position. A record-only mode, switched by SetShellRecordOnly and checked on each call, keeps
 * everything away from the desktop. In that mode addresses are appended to gOpened, and clipboard
 * text and the pointer go to gFakeClipboard and gFakePointer. gOpened keeps growing until
 * ClearOpenedAddresses.
 */
#include "platform/shell.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {
bool gRecordOnly = false;
QStringList gOpened;
QPoint gFakePointer;
QString gFakeClipboard;
} // namespace

bool OpenWebAddress(const QString& address, bool allowMailto) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    // A scheme is letters before ":" that are not a port number ("host:8080/x" has none).
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):(?!\\d)"));
    auto match = scheme.match(text);
    QString name;
    if (match.hasMatch()) {
        name = match.captured(1).toLower();
    } else {
        text = QStringLiteral("https://") + text;
        name = QStringLiteral("https");
    }
    bool allowed = name == QLatin1String("http") || name == QLatin1String("https") ||
                   (allowMailto && name == QLatin1String("mailto"));
    if (!allowed)
        return false;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    // An http or https address without a host, such as "https:foo", is refused.
    if (name != QLatin1String("mailto") && url.host().isEmpty())
        return false;
    if (gRecordOnly) {
        // Stored fully encoded, so recorded addresses can be compared as plain strings.
        gOpened << url.toString(QUrl::FullyEncoded);
        return true;
    }
    return QDesktopServices::openUrl(url);
}

QStringList OpenedAddresses() {
    return gOpened;
}

void ClearOpenedAddresses() {
    gOpened.clear();
}

void SetShellRecordOnly(bool recordOnly) {
    gRecordOnly = recordOnly;
}

void SetClipboardText(const QString& text) {
    if (gRecordOnly) {
        gFakeClipboard = text;
        return;
    }
    // clipboard() is checked for null before use; with no clipboard the text is dropped and
    // ClipboardText returns an empty string.
    if (auto* cb = QGuiApplication::clipboard())
        cb->setText(text);
}

QString ClipboardText() {
    if (gRecordOnly)
        return gFakeClipboard;
    if (auto* cb = QGuiApplication::clipboard())
        return cb->text();
    return {};
}

QPoint PointerPos() {
    return gRecordOnly ? gFakePointer : QCursor::pos();
}

void SetPointerPos(const QPoint& p) {
    if (gRecordOnly) {
        gFakePointer = p;
        return;
    }
    QCursor::setPos(p);
}
