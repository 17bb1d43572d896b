/*
 * Paints the tabs' shared pieces onto a Canvas's image. These are vertical gradients built one
 * pixel row at a time, the full-height tab background and a way to repaint part of it, the tab
 * font settings, and the platform badges. Every gradient row colour comes from GradientRowColor,
 * so a restored area matches the first painting pixel for pixel.
 */
#include "club/tab_drawing.h"

#include "platform/canvas.h"
#include "ui/media.h"
#include "ui/palette.h"

#include <QPainter>

#include <cmath>

namespace {

int Channel(int top, int bottom, int i, int n) {
    // A band of a single row is just the top colour, which also keeps the division below away from
    // zero.
    if (n <= 1)
        return top;
    return static_cast<int>(std::nearbyint(top - (top - bottom) * double(i) / double(n - 1)));
}

} // namespace

QColor GradientRowColor(const QColor& top, const QColor& bottom, int i, int n) {
    return QColor(Channel(top.red(), bottom.red(), i, n),
                  Channel(top.green(), bottom.green(), i, n),
                  Channel(top.blue(), bottom.blue(), i, n));
}

void PaintGradient(const QColor& topColor, const QColor& bottomColor, int left, int top, int right,
                   int bottom, Canvas& canvas) {
    QImage* image = canvas.Image();
    const int n = bottom - top;
    // Nothing is painted without an image or when the band is empty.
    if (!image || image->isNull() || n <= 0 || right <= left)
        return;
    QPainter painter(image);
    for (int i = 0; i < n; ++i)
        painter.fillRect(QRect(left, top + i, right - left, 1),
                         GradientRowColor(topColor, bottomColor, i, n));
}

void PaintTabBackground(Canvas& canvas) {
    PaintGradient(TabTopColor, TabBottomColor, 0, 0, canvas.Width(), canvas.Height(), canvas);
}

void RestoreTabBackground(const QRect& area, Canvas& canvas) {
    QImage* image = canvas.Image();
    if (!image || image->isNull())
        return;
    // Only the part inside the image is repainted. An area wholly outside it gives an empty
    // rectangle, and the loop then runs no rows.
    const QRect clipped = area & image->rect();
    QPainter painter(image);
    // Source mode replaces the pixels instead of blending over what is drawn there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Row y uses index y in a band as tall as the canvas, which is the colour PaintTabBackground
    // gave that row: y = 0 is TabTopColor and y = Height() - 1 is TabBottomColor.
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        painter.fillRect(QRect(clipped.left(), y, clipped.width(), 1),
                         GradientRowColor(TabTopColor, TabBottomColor, y, canvas.Height()));
}

void SetTabFont(Canvas& canvas, int height) {
    canvas.font.family = Palette::ComicSans;
    canvas.font.height = height;
    canvas.font.bold = true;
    canvas.font.italic = false;
    canvas.brush.clear = true;
}

void DrawPlatformBadges(Canvas& canvas) {
    canvas.Draw(30, 400, LoadPngResource(QStringLiteral("Windows")).ToImage());
    canvas.Draw(622, 400, LoadPngResource(QStringLiteral("Android")).ToImage());
    canvas.pen.color = Palette::Red;
    canvas.pen.width = 2;
    canvas.brush.clear = true;
    canvas.RoundRect(28, 398, 80, 450, 7, 7);
    canvas.RoundRect(620, 398, 672, 450, 7, 7);
    // The pen goes back to one pixel so that later drawing on the same canvas is not two pixels
    // wide.
    canvas.pen.width = 1;
}
