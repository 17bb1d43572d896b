/*
 * Draws onto the QImage that image_ points to, using the font, brush and pen state and a pen
 * position shared by MoveTo and LineTo. Every call returns without drawing when there is no image.
 * Coordinates are logical. With a devicePixelRatio other than 1, QPainter scales them for the
 * calls that paint through it, and DeviceSpan scales them for single-pixel writes. Lines and
 * outlines one pixel wide are written pixel by pixel, so the pixels they cover are fixed. Wider
 * ones go through QPainter, which each call opens for itself.
 */
#include "platform/canvas.h"

#include "platform/fonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <cstdlib>

namespace {

// These three formats hold one 32-bit QRgb per pixel in each scanline. The direct writes in
// PlotDevice and LineTo depend on that layout.
bool Is32Bit(const QImage& img) {
    switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return true;
    default:
        return false;
    }
}

// The device pixels [first, end) of logical pixel v, by the pixel-centre rule QPainter fills by.
struct Span {
    int first;
    int end;
};
// With ratio 1.5, pixel 0 covers device pixels [0,1), pixel 1 covers [1,3) and pixel 2 covers
// [3,4). Neighbouring logical pixels neither overlap nor leave gaps.
inline Span DeviceSpan(int v, qreal ratio) {
    return {int(std::ceil(v * ratio - 0.5)), int(std::ceil((v + 1) * ratio - 0.5))};
}

// Points outside the image are dropped, so lines may run off its edges. The direct write forces
// alpha to 0xFF, making the pixel opaque in all three 32-bit formats.
inline void PlotDevice(QImage& img, int x, int y, QRgb rgb) {
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height())
        return;
    if (Is32Bit(img))
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = rgb | 0xFF000000u;
    else
        img.setPixelColor(x, y, QColor::fromRgb(rgb));
}

// Writes one opaque logical pixel; the fast path for 32-bit images avoids QColor conversions.
inline void Plot(QImage& img, int x, int y, QRgb rgb) {
    const qreal ratio = img.devicePixelRatio();
    if (ratio == 1.0) {
        PlotDevice(img, x, y, rgb);
        return;
    }
    const Span xs = DeviceSpan(x, ratio);
    const Span ys = DeviceSpan(y, ratio);
    for (int dy = ys.first; dy < ys.end; ++dy)
        for (int dx = xs.first; dx < xs.end; ++dx)
            PlotDevice(img, dx, dy, rgb);
}

inline QRectF DeviceRect(const QRect& r, qreal ratio) {
    return QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio);
}

} // namespace

// Device pixels divided by the ratio and rounded; 0 without an image.
int Canvas::Width() const {
    return image_ ? qRound(image_->width() / image_->devicePixelRatio()) : 0;
}

int Canvas::Height() const {
    return image_ ? qRound(image_->height() / image_->devicePixelRatio()) : 0;
}

// r is taken in logical units and copied in device pixels. The copy carries the same ratio, so it
// draws back at the same logical size.
QImage Canvas::Copy(const QRect& r) const {
    if (!image_ || image_->isNull())
        return QImage();
    const qreal ratio = image_->devicePixelRatio();
    QImage part = image_->copy(DeviceRect(r, ratio).toRect());
    part.setDevicePixelRatio(ratio);
    return part;
}

// A font height of 0 or below is drawn at height 1.
QFont Canvas::QtFont() const {
    QFont f = LayoutFont(font.family, font.height > 0 ? font.height : 1, font.bold, font.italic);
    f.setUnderline(font.underline);
    return f;
}

// y is the top of the text, since the baseline goes at y plus the ascent. A brush that is not
// clear first fills a box as wide as the text's advance and as tall as the font.
void Canvas::TextOut(int x, int y, const QString& text) {
    if (!image_ || image_->isNull())
        return;
    QPainter p(image_);
    QFont f = QtFont();
    p.setFont(f);
    QFontMetrics fm(f);
    if (!brush.clear)
        p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), brush.color);
    p.setPen(font.color);
    p.drawText(x, y + fm.ascent(), text);
}

int Canvas::TextWidth(const QString& text) const {
    return QFontMetrics(QtFont()).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString&) const {
    return QFontMetrics(QtFont()).height();
}

// Source composition writes the brush colour as it is, alpha included, instead of blending it over
// the pixels already there.
void Canvas::FillRect(const QRect& r) {
    if (!image_ || image_->isNull() || brush.clear)
        return;
    QPainter p(image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(r, brush.color);
}

// Covers x1..x2-1 by y1..y2-1, and an empty or inverted rectangle draws nothing. The fill goes
// through FillRect, so with a clear brush only the outline is drawn.
void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (!image_ || image_->isNull() || x2 <= x1 || y2 <= y1)
        return;
    FillRect(x1, y1, x2, y2);
    if (pen.width <= 1) {
        // Outline of the covered area: top, right, bottom, left, each pixel once.
        QRgb c = pen.color.rgb();
        for (int x = x1; x < x2; ++x) {
            Plot(*image_, x, y1, c);
            Plot(*image_, x, y2 - 1, c);
        }
        for (int y = y1; y < y2; ++y) {
            Plot(*image_, x1, y, c);
            Plot(*image_, x2 - 1, y, c);
        }
        return;
    }
    QPainter p(image_);
    p.setPen(QPen(pen.color, pen.width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // QPainter centres the stroke on the rectangle's edge, so the rectangle is moved in by half
    // the pen width. For width 3 from x1 = 0 to x2 = 10, it starts at 1 and is 7 wide. For width
    // 4, it starts at 2 and is 6 wide.
    int inset = pen.width / 2;
    p.drawRect(QRect(x1 + inset, y1 + inset, x2 - x1 - 1 - 2 * inset + (pen.width % 2 ? 0 : 1),
                     y2 - y1 - 1 - 2 * inset + (pen.width % 2 ? 0 : 1)));
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int cornerW, int cornerH) {
    if (!image_ || image_->isNull() || x2 <= x1 || y2 <= y1)
        return;
    QPainter p(image_);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (brush.clear)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(brush.color);
    p.setPen(QPen(pen.color, pen.width));
    // Sizes one less than the span keep the outline inside x2-1 and y2-1. The corner sizes are
    // halved into radii.
    p.drawRoundedRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1), cornerW / 2.0, cornerH / 2.0);
}

void Canvas::MoveTo(int x, int y) {
    penPos_ = QPoint(x, y);
}

void Canvas::LineTo(int x, int y) {
    // penPos_ moves to the end point even without an image, so a later LineTo continues from
    // there.
    if (!image_ || image_->isNull()) {
        penPos_ = QPoint(x, y);
        return;
    }
    int x0 = penPos_.x();
    int y0 = penPos_.y();
    penPos_ = QPoint(x, y);
    if (pen.width > 1) {
        QPainter p(image_);
        // Flat caps keep a wide line from reaching past either end point.
        p.setPen(QPen(pen.color, pen.width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(x0, y0, x, y);
        return;
    }
    QRgb c = pen.color.rgb();
    if (y0 == y && Is32Bit(*image_) && image_->devicePixelRatio() == 1.0) {
        // Horizontal lines are the common case (gradients, body rows): write the row directly.
        if (y < 0 || y >= image_->height())
            return;
        // The start is drawn and the end is not. From x0 = 2 to x = 6, pixels 2..5 are set; from 6
        // to 2, pixels 3..6. Equal ends draw nothing, as in the loop below.
        int from = x0 < x ? x0 : x + 1;
        int to = x0 < x ? x - 1 : x0; // end point excluded
        from = std::max(from, 0);
        to = std::min(to, image_->width() - 1);
        QRgb* row = reinterpret_cast<QRgb*>(image_->scanLine(y));
        for (int i = from; i <= to; ++i)
            row[i] = c | 0xFF000000u;
        return;
    }
    // Bresenham, every point but the last.
    int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    int cx = x0, cy = y0;
    while (cx != x || cy != y) {
        Plot(*image_, cx, cy, c);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            cx += sx;
        }
        if (e2 <= dx) {
            err += dx;
            cy += sy;
        }
    }
}

// Drawn at its own size, with no smoothing; StretchDraw smooths instead.
void Canvas::Draw(int x, int y, const QImage& picture) {
    if (!image_ || image_->isNull() || picture.isNull())
        return;
    QPainter p(image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(x, y, picture);
}

void Canvas::StretchDraw(const QRect& r, const QImage& picture) {
    if (!image_ || image_->isNull() || picture.isNull() || r.isEmpty())
        return;
    QPainter p(image_);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(r, picture);
}

void Canvas::CopyRect(const QRect& dest, const Canvas& source, const QRect& src) {
    if (!image_ || image_->isNull() || !source.image_ || source.image_->isNull())
        return;
    // The source rectangle of drawImage counts the source's own pixels.
    const QRectF from = DeviceRect(src, source.image_->devicePixelRatio());
    // When source and destination are the same image, the area is copied first, so an overlapping
    // destination cannot overwrite pixels before they are read.
    if (source.image_ == image_) {
        QImage copy = image_->copy(from.toRect());
        copy.setDevicePixelRatio(image_->devicePixelRatio());
        QPainter p(image_);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dest, copy);
        return;
    }
    QPainter p(image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(dest), *source.image_, from);
}

// Bounds are checked in logical units, and an invalid QColor is returned outside them. The colour
// read is that of the first device pixel of the logical pixel.
QColor Canvas::Pixel(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= Width() || y >= Height())
        return QColor();
    const qreal ratio = image_->devicePixelRatio();
    return image_->pixelColor(DeviceSpan(x, ratio).first, DeviceSpan(y, ratio).first);
}

// Every device pixel of the logical pixel is set. valid() skips any span that rounding pushes past
// the image edge.
void Canvas::SetPixel(int x, int y, const QColor& c) {
    if (!image_ || x < 0 || y < 0 || x >= Width() || y >= Height())
        return;
    const qreal ratio = image_->devicePixelRatio();
    const Span xs = DeviceSpan(x, ratio);
    const Span ys = DeviceSpan(y, ratio);
    for (int dy = ys.first; dy < ys.end; ++dy)
        for (int dx = xs.first; dx < xs.end; ++dx)
            if (image_->valid(dx, dy))
                image_->setPixelColor(dx, dy, c);
}
