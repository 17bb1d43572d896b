#pragma once
// Drawing shared by the account window's tabs: the vertical gradient bands every tab is made
// of, the tabs' common background, their font and the platform badges.

#include <QColor>
#include <QRect>

class Canvas;

// The size of every tab's picture.
constexpr int TabPictureWidth = 702;
constexpr int TabPictureHeight = 452;

// Colour of row i of a band of n rows going from top to bottom: each component moves in
// equal steps and is rounded half to even, so row 0 is exactly top and row n - 1 exactly bottom.
QColor GradientRowColor(const QColor& top, const QColor& bottom, int i, int n);

// A band from x = left to right (right excluded) and y = top to bottom (bottom excluded),
// one pixel row at a time from topColor to bottomColor.
void PaintGradient(const QColor& topColor, const QColor& bottomColor, int left, int top, int right,
                   int bottom, Canvas& canvas);

// The background every tab starts from: light blue at the top to light cyan at the bottom.
inline const QColor TabTopColor{100, 100, 255};
inline const QColor TabBottomColor{100, 255, 255};

void PaintTabBackground(Canvas& canvas);
// The same background again under part of the picture, as if the tab had been painted anew.
void RestoreTabBackground(const QRect& area, Canvas& canvas);

// The tabs' texts: the comic face, bold, at the height given, over what is there.
void SetTabFont(Canvas& canvas, int height);

// The "Windows" and "Android" badges in their red rounded frames at the foot of a tab.
void DrawPlatformBadges(Canvas& canvas);
