#pragma once
// Comparisons of drawn pictures, pixel by pixel, whatever the images' formats.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

// Every fully opaque pixel of the picture is found at the position in the image (and the
// picture has at least one).
inline bool Shows(const QImage& image, QPoint at, const QImage& picture) {
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = argb.pixelColor(x, y);
            if (pixel.alpha() != 255)
                continue;
            ++opaque;
            if (image.pixelColor(at.x() + x, at.y() + y).rgb() != pixel.rgb())
                return false;
        }
    return opaque > 0;
}

// The two images have the same colours everywhere in the area.
inline bool SameIn(const QImage& a, const QImage& b, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Bounding box of the pixels of area that differ from the same pixels of reference.
inline QRect ChangedBox(const QImage& image, const QImage& reference, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != reference.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}
