#pragma once
// The colours and font families the window layouts name, declared once. Colours are the
// layouts' 24-bit values; the families are mapped onto the embedded faces by platform/fonts.

#include "platform/fonts.h"

#include <QColor>
#include <QString>

namespace Palette {

inline const QColor Red{255, 0, 0};
inline const QColor Yellow{255, 255, 0};
inline const QColor Maroon{128, 0, 0};
inline const QColor Blue{0, 0, 255};
inline const QColor Navy{0, 0, 128};
inline const QColor Purple{128, 0, 128};
inline const QColor White{255, 255, 255};
inline const QColor Gray{128, 128, 128};
inline const QColor Silver{192, 192, 192};
// The bands of the club's tables.
inline const QColor LightRed{255, 100, 100};
inline const QColor LightYellow{255, 255, 100};
inline const QColor LightGreen{100, 255, 100};

// "Comic Sans MS", the face of nearly every text.
inline const QString& ComicSans = ComicFamily;
inline const QString Tahoma = QStringLiteral("Tahoma");

} // namespace Palette
