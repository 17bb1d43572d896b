/*
 * Draws one game piece at a given logical size and device pixel ratio with QPainter alone.
 * VectorPiece picks the colours by set and number and scales a 32 x 32 design grid to the physical
 * size. On that grid it draws either a rounded tile or a ringed gem, both through GlossyFill, then
 * lays the outlined numeral on top. A second image composites that shape over a blurred drop
 * shadow built by DrawShadowed and BoxBlur. The result carries the pixel ratio so it paints at its
 * logical size.
 */
#include "game/piece_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The body colour, the numeral's fill and the numeral's outline stroke.
struct PieceStyle {
    QColor base;
    QColor numeral;
    QColor outline;
};

PieceStyle StyleOf(int set, int number) {
    static const PieceStyle tiles[5] = {
        {{212, 38, 38}, Qt::white, {86, 8, 8}},    {{30, 146, 58}, Qt::white, {8, 60, 20}},
        {{34, 88, 212}, Qt::white, {10, 28, 92}},  {{242, 186, 28}, {74, 38, 0}, {255, 246, 200}},
        {{134, 52, 194}, Qt::white, {52, 12, 86}},
    };
    static const PieceStyle gems[5] = {
        {{16, 164, 186}, Qt::white, {4, 64, 76}},  {{214, 46, 146}, Qt::white, {90, 6, 58}},
        {{240, 118, 18}, Qt::white, {104, 42, 0}}, {{120, 190, 34}, Qt::white, {34, 74, 4}},
        {{72, 80, 96}, Qt::white, {16, 18, 26}},
    };
    // Numbers outside 2..6 are clamped, so 1 takes the style of 2 and 9 the style of 6. Set 2
    // reads the gem table and any other set the tile table.
    const int i = std::clamp(number, 2, 6) - 2;
    return set == 2 ? gems[i] : tiles[i];
}

QColor Mix(QColor a, QColor b, double t) {
    // Each channel, alpha included, is interpolated linearly, so Mix(black, white, 0.5) gives
    // (0.5, 0.5, 0.5).
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Darker below 1, towards white above.
QColor Shade(QColor c, double factor) {
    // Factor 0.45 scales red, green and blue to 45% and keeps alpha; factor 1.45 moves 45% of the
    // way to white at the same alpha.
    if (factor <= 1.0)
        return QColor::fromRgbF(float(c.redF() * factor), float(c.greenF() * factor),
                                float(c.blueF() * factor), c.alphaF());
    return Mix(c, QColor(255, 255, 255, c.alpha()), factor - 1.0);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// Premultiplied ARGB filled transparent, so any pixel left unpainted stays fully clear.
QImage NewImage(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Begin(QPainter& p, QImage& image) {
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// Separable box blur on a float copy of the channels. Each pass averages 2 * radius + 1 neighbours
// along rows, then along columns, and repeated passes smooth the box towards a bell shape. The
// cost is width * height * (2 * radius + 1) per direction per pass.
void BoxBlur(QImage& image, int radius, int passes) {
    const int w = image.width();
    const int h = image.height();
    std::vector<double> buf(std::size_t(w) * h * 4);
    std::vector<double> tmp(buf.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The channels are read as stored, which for the premultiplied images from NewImage
            // means premultiplied values, so averaging them keeps colour and coverage in step.
            const QRgb c = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            double* p = &buf[(std::size_t(y) * w + x) * 4];
            p[0] = qRed(c);
            p[1] = qGreen(c);
            p[2] = qBlue(c);
            p[3] = qAlpha(c);
        }
    for (int pass = 0; pass < passes; ++pass)
        for (int dir = 0; dir < 2; ++dir) {
            const int len = dir == 0 ? w : h;
            const int lines = dir == 0 ? h : w;
            for (int l = 0; l < lines; ++l)
                for (int i = 0; i < len; ++i) {
                    double acc[4] = {0, 0, 0, 0};
                    for (int k = -radius; k <= radius; ++k) {
                        // Edge pixels are repeated: with radius 2 at i = 0 the window reads pixels
                        // 0, 0, 0, 1 and 2.
                        const int j = std::clamp(i + k, 0, len - 1);
                        const std::size_t idx =
                            dir == 0 ? (std::size_t(l) * w + j) : (std::size_t(j) * w + l);
                        for (int c = 0; c < 4; ++c)
                            acc[c] += buf[idx * 4 + c];
                    }
                    const std::size_t out =
                        dir == 0 ? (std::size_t(l) * w + i) : (std::size_t(i) * w + l);
                    for (int c = 0; c < 4; ++c)
                        tmp[out * 4 + c] = acc[c] / (2 * radius + 1);
                }
            // The swap makes this direction's output the next direction's input; tmp is
            // overwritten completely before it is read again.
            buf.swap(tmp);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double* p = &buf[(std::size_t(y) * w + x) * 4];
            // Rounding can push a colour channel above alpha, so each is capped at alpha to keep
            // the pixel a valid premultiplied value.
            const int a = int(std::lround(p[3]));
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba(std::min(a, int(std::lround(p[0]))), std::min(a, int(std::lround(p[1]))),
                      std::min(a, int(std::lround(p[2]))), a);
        }
}

// The shape's soft drop shadow, then the shape over it.
void DrawShadowed(QPainter& p, const QImage& shape, QPointF offset, QColor color, int blur) {
    // Two blur passes of radius blur spread the shadow by up to 2 * blur, so a pad of 3 * blur
    // keeps the spread inside the image.
    const int pad = blur * 3;
    QImage shadow = NewImage(shape.width() + 2 * pad, shape.height() + 2 * pad);
    const QImage src = shape.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            // Only the shape's coverage is used, scaled by the shadow colour's alpha: an opaque
            // shape pixel under colour alpha 130 becomes alpha 130.
            const int a = qAlpha(src.pixel(x, y)) * color.alpha() / 255;
            shadow.setPixel(x + pad, y + pad,
                            qPremultiply(qRgba(color.red(), color.green(), color.blue(), a)));
        }
    BoxBlur(shadow, blur, 2);
    // Subtracting the pad puts the shadow's unpadded origin at offset, so the shadow trails the
    // shape by exactly offset; the shape is drawn afterwards, over it.
    p.drawImage(offset - QPointF(pad, pad), shadow);
    p.drawImage(QPointF(0, 0), shape);
}

// round selects a radial gradient lit from the upper left; otherwise a vertical linear gradient,
// light at the top. A gloss cap and a bounce light follow, clipped to the path, then a dark
// outline.
void GlossyFill(QPainter& p, const QPainterPath& path, QColor base, bool round) {
    const QRectF r = path.boundingRect();
    p.save();
    p.setPen(Qt::NoPen);
    if (round) {
        QRadialGradient g(r.center() + QPointF(-r.width() * 0.18, -r.height() * 0.22),
                          r.width() * 0.75);
        g.setColorAt(0.0, Shade(base, 1.45));
        g.setColorAt(0.45, base);
        g.setColorAt(1.0, Shade(base, 0.45));
        p.setBrush(g);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, Shade(base, 1.35));
        g.setColorAt(0.5, base);
        g.setColorAt(1.0, Shade(base, 0.62));
        p.setBrush(g);
    }
    p.drawPath(path);
    // The clip keeps the gloss and the bounce light inside the body. The restore below removes it
    // before the outline, so the outline's pen is not cut in half.
    p.setClipPath(path);
    // Gloss: a soft white cap over the upper half.
    QPainterPath gloss;
    if (round)
        gloss.addEllipse(QRectF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.05,
                                r.width() * 0.68, r.height() * 0.46));
    else
        gloss.addRoundedRect(QRectF(r.left() + r.width() * 0.08, r.top() + r.height() * 0.05,
                                    r.width() * 0.84, r.height() * 0.44),
                             r.width() * 0.16, r.height() * 0.16);
    QLinearGradient gg(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
    gg.setColorAt(0.0, QColor(255, 255, 255, 170));
    gg.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.setBrush(gg);
    p.drawPath(gloss);
    // Bounce light at the bottom.
    QRadialGradient bounce(QPointF(r.center().x(), r.bottom()), r.width() * 0.45);
    bounce.setColorAt(0.0, WithAlpha(Shade(base, 1.6), 90));
    bounce.setColorAt(1.0, WithAlpha(base, 0));
    p.setBrush(bounce);
    p.drawRect(r);
    p.restore();
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Shade(base, 0.35), 1.0));
    p.drawPath(path);
    p.restore();
}

// The body spans 1.5..30 across and 1..29.5 down on the 32 grid. A light inner rim sits 1.2 units
// inside the body's edge.
void DrawTileShape(QPainter& p, const PieceStyle& s) {
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 1.0, 28.5, 28.5), 6.5, 6.5);
    GlossyFill(p, body, s.base, false);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(Shade(s.base, 1.7), 110), 1.0));
    p.drawRoundedRect(QRectF(2.7, 2.2, 26.1, 26.1), 5.3, 5.3);
    p.restore();
}

// A diagonally lit outer ring of radius 14.4, then a slightly darker glossy disc of radius 11.6,
// then a dark outline around the ring.
void DrawGemShape(QPainter& p, const PieceStyle& s) {
    const QPointF c(15.75, 15.25);
    QPainterPath outer;
    outer.addEllipse(c, 14.4, 14.4);
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient rim(QPointF(3, 2), QPointF(28, 29));
    rim.setColorAt(0.0, Shade(s.base, 1.55));
    rim.setColorAt(0.5, s.base);
    rim.setColorAt(1.0, Shade(s.base, 0.4));
    p.setBrush(rim);
    p.drawPath(outer);
    p.restore();
    QPainterPath inner;
    inner.addEllipse(c, 11.6, 11.6);
    GlossyFill(p, inner, Shade(s.base, 0.92), true);
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Shade(s.base, 0.3), 1.0));
    p.drawPath(outer);
    p.restore();
}

// The digit becomes a path so it can be stroked. The 3-unit outline is drawn first and the fill
// over it, so about 1.5 units of outline show outside the glyph.
void DrawNumeral(QPainter& p, int number, QRectF box, QColor fill, QColor outline) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(25);
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    QPainterPath path;
    path.addText(0, 0, font, QString::number(number));
    // Centring on the path's own bounds centres the visible digit, whatever the font's baseline
    // and side bearings.
    path.translate(box.center() - path.boundingRect().center());
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(outline, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

} // namespace

QImage VectorPiece(int set, int number, int logicalSize, qreal ratio) {
    const PieceStyle s = StyleOf(set, number);
    // For example, logical size 32 at ratio 1.5 gives a 48-pixel image, and the grid is scaled by
    // 48 / 32 = 1.5.
    const int size = int(std::lround(logicalSize * ratio));
    QImage shape = NewImage(size, size);
    {
        QPainter p;
        Begin(p, shape);
        p.scale(size / 32.0, size / 32.0); // designed on a 32 x 32 grid
        if (set == 2)
            DrawGemShape(p, s);
        else
            DrawTileShape(p, s);
        // For gems this box is the outer circle's bounding square, 15.75 - 14.4 = 1.35 and 15.25 -
        // 14.4 = 0.85, 28.8 wide; for tiles it is the body rectangle.
        const QRectF box = set == 2 ? QRectF(1.35, 0.85, 28.8, 28.8) : QRectF(1.5, 1.0, 28.5, 28.5);
        DrawNumeral(p, number, box, s.numeral, s.outline);
    }
    QImage out = NewImage(size, size);
    {
        QPainter p;
        Begin(p, out);
        // At 48 pixels the shadow falls 1.5 right and about 2.2 down, with blur max(1, 48 / 28) =
        // 1.
        DrawShadowed(p, shape, QPointF(size / 32.0, size / 22.0), QColor(0, 0, 0, 130),
                     std::max(1, size / 28));
    }
    out.setDevicePixelRatio(ratio);
    return out;
}
