/*
 * Applies a colour scheme and a lightening to single colours and to whole pictures. The arithmetic
 * is in integers, with halves rounded to even.
 */
#include "ui/recolor.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

int RoundHalfEven(int num, int den) {
    const int quotient = num / den;
    const int twiceRest = 2 * (num % den);
    // Examples: 25 / 10 gives 2, since 2 is even, and 35 / 10 gives 4. 27 / 10 gives 3, because
    // twice the rest, 14, is above 10.
    if (twiceRest > den || (twiceRest == den && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

Rgb Recolor(Rgb color, TColorSB scheme, int light) {
    light = std::clamp(light, 0, MaxLight);
    // Red with no light is the artwork itself, so it is returned unchanged.
    if (scheme == TColorSB::DRed && light == 0)
        return color;
    auto [r, g, b] = color;
    switch (scheme) {
    case TColorSB::DRed:
        break;
    case TColorSB::DGreen:
        std::swap(r, g);
        break;
    case TColorSB::DBlue: {
        const int oldR = r;
        r = b;
        g = oldR;
        b = oldR;
        break;
    }
    case TColorSB::DNavy:
        std::swap(r, b);
        break;
    case TColorSB::DYellow:
        g = r;
        break;
    case TColorSB::DViolet:
        b = r;
        break;
    case TColorSB::DOrang:
        // Only pixels where red dominates turn orange. Example: (200, 50, 50) gets b = 35 and then
        // g = 35 + round(165 · 2 / 5) = 101. The new b is used.
        if (r > g && r > b) {
            b = RoundHalfEven(b * 7, 10);
            g = b + RoundHalfEven(std::abs(r - b) * 2, 5);
        }
        break;
    }
    if (light != 0) {
        // Moves each channel toward 255 by light percent. Example: 200 at light 50 becomes 200 +
        // round(27.5) = 228, and 255 stays 255.
        auto lighten = [light](int c) { return RoundHalfEven((255 - c) * light, 100) + c; };
        r = lighten(r);
        g = lighten(g);
        b = lighten(b);
    }
    return {r, g, b};
}

QRgb Recolor(QRgb color, TColorSB scheme, int light) {
    const Rgb out = Recolor(Rgb{qRed(color), qGreen(color), qBlue(color)}, scheme, light);
    return qRgba(out.r, out.g, out.b, qAlpha(color));
}

QImage RecolorImage(const QImage& picture, TColorSB scheme, int light) {
    // Straight ARGB, so each pixel's colour is recoloured without its alpha mixed in. The early
    // return still hands back the converted copy.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    if (scheme == TColorSB::DRed && std::clamp(light, 0, MaxLight) == 0)
        return out;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = Recolor(line[x], scheme, light);
    }
    return out;
}
