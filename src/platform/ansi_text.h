#pragma once
// Texts on disk and on the wire are Windows-1251 bytes; inside the program they are QString.

#include <QString>

#include <string>

QString FromAnsi(const std::string& bytes);
std::string ToAnsi(const QString& text); // characters outside the code page become '?'
