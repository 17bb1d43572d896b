#pragma once
// Colour schemes of the skinned button: the red artwork is turned into the other colours and
// lightened toward white, pixel by pixel. Pure colour arithmetic, rounding halves to even.

#include <QImage>
#include <QRgb>

#include <cstdint>

enum class TColorSB : std::uint8_t { DRed, DGreen, DBlue, DNavy, DYellow, DViolet, DOrang };

inline constexpr int SchemeCount = 7;

// Values above 100 are treated as 100 (fully white).
inline constexpr int MaxLight = 100;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// num / den rounded to the nearest integer, halves to even (den > 0, num >= 0).
int RoundHalfEven(int num, int den);

Rgb Recolor(Rgb color, TColorSB scheme, int light);
// Keeps the alpha channel.
QRgb Recolor(QRgb color, TColorSB scheme, int light);
// Recolours every pixel of a picture (converted to non-premultiplied ARGB32), alpha kept.
QImage RecolorImage(const QImage& picture, TColorSB scheme, int light);
