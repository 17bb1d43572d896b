#pragma once
// The desktop shell: web addresses, clipboard text, the mouse pointer position.

#include <QPoint>
#include <QString>
#include <QStringList>

// Opens an http or https address (a text without scheme is taken as https://text);
// a mailto address only when allowMailto. Anything else is ignored. True when handed over.
bool OpenWebAddress(const QString& address, bool allowMailto = false);
// Addresses handed over since the last clear; while recording nothing is really opened.
QStringList OpenedAddresses();
void ClearOpenedAddresses();
void SetShellRecordOnly(bool recordOnly);

void SetClipboardText(const QString& text);
QString ClipboardText();

QPoint PointerPos();
void SetPointerPos(const QPoint& p);
