/*
 * Converts between Windows-1251 bytes and QString in both directions, by way of UTF-8.
 */
#include "platform/ansi_text.h"

#include "core/cp1251.h"

QString FromAnsi(const std::string& bytes) {
    return QString::fromStdString(Cp1251ToUtf8(bytes));
}

std::string ToAnsi(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}
