#pragma once
// The program's sounds by what they mean.

#include "platform/sound.h"

#include <QString>

inline const QString SoundRunRemoved = QStringLiteral("WZv1");
inline const QString SoundClick = QStringLiteral("WZv2"); // every button and icon click
inline const QString SoundPieceDealt = QStringLiteral("WZv3");
inline const QString SoundWin = QStringLiteral("WWin");
inline const QString SoundWon = QStringLiteral("WWon");

inline void PlayClickSound() {
    PlayResourceSound(SoundClick);
}
