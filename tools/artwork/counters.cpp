// Score and clock counters, the parchment scrolls and the free-cells numerals.

#include "art.h"
#include "parts.h"

#include <cmath>
#include <cstring>

namespace art {

namespace {

// Display glass of the counters; the digit pictures carry the same colour so they sit on it
// without a seam.
const QColor DisplayColor(12, 17, 15);

// Fills seg[0..6] with segments a to g in order, so DigitStrip can test segment s against the
// letter 'a' + s. The digit cell is 12 px wide: L and R are the centres of the left and right
// strokes, T, M and B are the top, middle and bottom rows, and h is half the stroke thickness.
void SegmentPolygons(QPainterPath (&seg)[7]) {
    const double L = 2.4, R = 9.6, T = 1.7, M = 8.5, B = 15.3, h = 1.22;
    // Each horizontal segment is a hexagon with its points 0.5 inside L and R and its flat edges
    // 1.5 inside them, so it stops short of the vertical strokes and leaves a small gap at each
    // corner.
    auto horizontal = [&](double y) {
        QPainterPath path;
        path.moveTo(L + 0.5, y);
        path.lineTo(L + 1.5, y - h);
        path.lineTo(R - 1.5, y - h);
        path.lineTo(R - 0.5, y);
        path.lineTo(R - 1.5, y + h);
        path.lineTo(L + 1.5, y + h);
        path.closeSubpath();
        return path;
    };
    // A vertical segment runs from y0 + 0.5 to y1 - 0.5, so b and c, which share M, leave a 1 px
    // gap between their tips at the middle row.
    auto vertical = [&](double x, double y0, double y1) {
        QPainterPath path;
        path.moveTo(x, y0 + 0.5);
        path.lineTo(x + h, y0 + 1.5);
        path.lineTo(x + h, y1 - 1.5);
        path.lineTo(x, y1 - 0.5);
        path.lineTo(x - h, y1 - 1.5);
        path.lineTo(x - h, y0 + 1.5);
        path.closeSubpath();
        return path;
    };
    seg[0] = horizontal(T);     // a
    seg[1] = vertical(R, T, M); // b
    seg[2] = vertical(R, M, B); // c
    seg[3] = horizontal(B);     // d
    seg[4] = vertical(L, M, B); // e
    seg[5] = vertical(L, T, M); // f
    seg[6] = horizontal(M);     // g
}

// Paints the ten digits side by side in 12 px cells on a 120 x 17 strip, with digit d at x = 12d.
// Pass 0 paints only the lit segments into glow, in the full colour. Pass 1 paints every segment
// into sharp: lit ones slightly whitened, unlit ones as a faint tint of the glass.
QImage DigitStrip(QColor on) {
    // Index d holds the lit segment letters for digit d. For example, 7 is "abc": the top bar and
    // both right verticals.
    static const char* lit[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                  "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    QPainterPath seg[7];
    SegmentPolygons(seg);
    QImage glow = NewImage(120, 17);
    QImage sharp = NewImage(120, 17);
    for (int d = 0; d < 10; ++d) {
        for (int pass = 0; pass < 2; ++pass) {
            QPainter p;
            // A new painter is opened for each digit and pass, so the translate and shear start
            // fresh and never pile up from the previous cell.
            Begin(p, pass == 0 ? glow : sharp);
            p.translate(12 * d, 0);
            // A slight slant, as on real segment displays.
            p.translate(0.9, 0);
            // The shear moves each point left by 0.06·y, so the bottom row (y = 15.3) shifts about
            // 0.92 px. The 0.9 px shift before it keeps the lower left stroke inside its cell: 2.4
            // - 1.22 + 0.9 - 0.92 ≈ 1.16 px.
            p.shear(-0.06, 0);
            p.setPen(Qt::NoPen);
            for (int s = 0; s < 7; ++s) {
                // Segment s is lit when its letter appears in the digit's string.
                const bool isOn = std::strchr(lit[d], 'a' + s) != nullptr;
                if (!isOn && pass == 0)
                    continue;
                p.setBrush(isOn ? (pass == 0 ? on : Mix(on, Qt::white, 0.12))
                                : Mix(DisplayColor, on, 0.13));
                p.drawPath(seg[s]);
            }
            p.end();
        }
    }
    // Only the glow layer is blurred, so the sharp layer keeps crisp edges.
    BoxBlur(glow, 1, 2);
    // The strip starts as solid glass colour, so unlit areas match the clock glass exactly.
    QImage out = NewImage(120, 17, DisplayColor);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    QImage dimGlow = glow;
    {
        QPainter g(&dimGlow);
        // DestinationIn with alpha 120 scales every premultiplied value of the copy to 120/255
        // (about 47 %). The Plus mode then adds this dimmed halo onto the glass instead of
        // covering it.
        g.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        g.fillRect(dimGlow.rect(), QColor(0, 0, 0, 120));
    }
    p.drawImage(0, 0, dimGlow);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, sharp);
    p.end();
    // Opaque: the strip is copied onto the display glass as it is.
    QImage opaque = out.convertToFormat(QImage::Format_RGB32);
    return opaque.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Builds a wood texture for the whole image, then fills the rounded rectangle r with it. Over
// that, clipped to the shape, goes a vertical light wash: warm light at the top, clear in the
// middle, dark at the bottom. Last come an inner highlight 1 px in and a dark outline on the outer
// edge.
void WoodPlaque(QImage& image, const QRectF& r, double radius, int seed) {
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    const WoodStyle wood{{80, 42, 18}, {156, 92, 46}, 1.0, seed};
    QImage tex = NewImage(image.width(), image.height());
    for (int y = 0; y < tex.height(); ++y)
        for (int x = 0; x < tex.width(); ++x)
            tex.setPixel(x, y, WoodAt(x, y, false, wood).rgba());
    QPainter p;
    Begin(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(tex));
    p.drawPath(shape);
    p.setClipPath(shape);
    QLinearGradient light(r.topLeft(), r.bottomLeft());
    light.setColorAt(0, QColor(255, 230, 190, 70));
    light.setColorAt(0.5, QColor(255, 230, 190, 0));
    light.setColorAt(1, QColor(0, 0, 0, 70));
    p.setBrush(light);
    p.drawRect(r);
    // Clipping is dropped before the outlines so they can straddle the edge of the shape.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 220, 170, 90), 1.0));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    p.setPen(QPen(QColor(34, 16, 4), 1.0));
    p.drawPath(shape);
    p.end();
}

// The gradient centre is 0.35·r up and left of the head, which puts the highlight at the top left.
// The slot runs diagonally 0.6·r each way; for r = 2.6 that is ±1.56 px.
void Screw(QPainter& p, QPointF c, double r) {
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    g.setColorAt(0, QColor(255, 244, 200));
    g.setColorAt(0.5, QColor(200, 156, 70));
    g.setColorAt(1, QColor(96, 64, 18));
    p.setPen(QPen(QColor(40, 22, 6, 200), 0.7));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
    p.setPen(QPen(QColor(70, 44, 10, 220), 0.8));
    p.drawLine(c + QPointF(-r * 0.6, r * 0.6), c + QPointF(r * 0.6, -r * 0.6));
}

// Layers, from back to front: a dark bezel at 7..113 x 13..50, a rim gradient inset by 1 px, the
// flat glass at 10..110 x 16..47, a 5-row shine at the top of the glass, and a screw in each
// corner.
void MakeClock() {
    QImage clock = NewImage(120, 65);
    WoodPlaque(clock, QRectF(0.5, 0.5, 119, 64), 9, 41);
    QPainter p;
    Begin(p, clock);
    // Bezel and glass. Rows 21..42 of the glass stay flat for the digits and colon dots.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 10, 4));
    p.drawRoundedRect(QRectF(7, 13, 106, 37), 4, 4);
    QLinearGradient rim(QPointF(0, 14), QPointF(0, 49));
    rim.setColorAt(0, QColor(8, 6, 4));
    rim.setColorAt(1, QColor(120, 86, 50));
    p.setBrush(rim);
    p.drawRoundedRect(QRectF(8, 14, 104, 35), 3.5, 3.5);
    // Antialiasing is off so the glass rectangle covers whole pixels of exactly DisplayColor, the
    // background colour the digit strips are made with.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(DisplayColor);
    p.drawRect(10, 16, 100, 31);
    QLinearGradient shine(QPointF(0, 16), QPointF(0, 21));
    shine.setColorAt(0, QColor(255, 255, 255, 34));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRect(10, 16, 100, 5);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (QPointF c : {QPointF(6.5, 7), QPointF(113.5, 7), QPointF(6.5, 57.5), QPointF(113.5, 57.5)})
        Screw(p, c, 2.6);
    p.end();
    SavePng("Clock", clock);
}

// Parchment with rolled ends on the left and right (transposed for vertical scrolls).
QImage HorizontalScroll(int w, int h, int seed, bool knobs) {
    QImage out = NewImage(w, h);
    // Without knobs the roll is 13 % of the height but at least 10 px: h = 100 gives 13 and h = 50
    // gives 10.
    const double rollW = knobs ? 26 : std::max(10.0, h * 0.13);
    const double margin = knobs ? 3 : 0;
    const double inset = knobs ? 24 : 3.5;
    // The sheet runs from the middle of one roll to the middle of the other, so the rolls hide its
    // ends. For w = 150 and rollW = 13 it spans x 6.5..143.5.
    const double sheetL = margin + rollW * 0.5, sheetR = w - margin - rollW * 0.5;
    // Sheet with gently wavy edges, darker towards them.
    QImage sheet = NewImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Top and bottom edges sample the noise at different second coordinates (1.3 and 7.7),
            // so they wave independently. Each value is centred by subtracting 0.5 and scaled by
            // 3.
            const double top = inset + (Fbm(x * 0.05, 1.3, 3, seed) - 0.5) * 3.0;
            const double bottom = h - inset + (Fbm(x * 0.05, 7.7, 3, seed) - 0.5) * 3.0;
            if (x < sheetL || x > sheetR || y < top - 0.5 || y > bottom + 0.5)
                continue;
            // Coverage ramps over one pixel, from 0 at top - 0.5 to 1 at top + 0.5, and the same
            // at the bottom. This antialiases the wavy edge.
            const double cover = Clamp01(std::min(y - top + 0.5, bottom + 0.5 - y));
            const double edge = std::min(y - top, bottom - y);
            QColor c = ParchmentAt(x, y, seed);
            // Paper near the top and bottom edges is mixed toward brown, by up to 0.55 at the
            // edge. The effect fades over 18 px for the large knobbed scroll and over 8 px
            // otherwise.
            c = Mix(c, QColor(150, 104, 52), 0.55 * (1 - Smooth(0, knobs ? 18 : 8, edge)));
            c.setAlphaF(float(cover));
            sheet.setPixel(x, y, qPremultiply(c.rgba()));
        }
    QPainter p;
    Begin(p, out);
    DrawShadowed(p, sheet, QPointF(0, 0), QPointF(1, 2), QColor(0, 0, 0, 110), 2);
    // The two rolls.
    for (int side = 0; side < 2; ++side) {
        const double x0 = side == 0 ? margin : w - margin - rollW;
        // Rolls reach past the sheet edges by 10 px with knobs and by 3 px without.
        const double y0 = inset - (knobs ? 10 : 3), y1 = h - inset + (knobs ? 10 : 3);
        const QRectF roll(x0, y0, rollW, y1 - y0);
        // Shadow on the sheet.
        QLinearGradient sh(QPointF(side == 0 ? x0 + rollW : x0, 0),
                           QPointF(side == 0 ? x0 + rollW + 6 : x0 - 6, 0));
        sh.setColorAt(0, QColor(60, 30, 5, 90));
        sh.setColorAt(1, QColor(60, 30, 5, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(sh);
        // A 6 px shadow strip lies on the sheet side of each roll and fades away from the roll.
        p.drawRect(QRectF(side == 0 ? x0 + rollW : x0 - 6, y0 + 2, 6, y1 - y0 - 4));
        QLinearGradient cyl(QPointF(x0, 0), QPointF(x0 + rollW, 0));
        const QColor paper(236, 214, 160);
        cyl.setColorAt(0.0, Shade(paper, 0.5));
        cyl.setColorAt(0.3, Shade(paper, 1.12));
        cyl.setColorAt(0.55, paper);
        cyl.setColorAt(1.0, Shade(paper, 0.45));
        p.setBrush(cyl);
        p.setPen(QPen(QColor(96, 60, 24), 0.8));
        // rr is both the corner radius of the roll and the vertical radius of its end ellipses.
        // Each ellipse is centred rr in from the roll's end so it fits the rounded cap; rollW = 13
        // gives rr = 3.64.
        const double rr = rollW * 0.28;
        p.drawRoundedRect(roll, rr, rr);
        // Rolled paper ends.
        for (int end = 0; end < 2; ++end) {
            const double cy = end == 0 ? y0 + rr : y1 - rr;
            p.setBrush(Shade(paper, 0.8));
            p.setPen(QPen(QColor(96, 60, 24), 0.8));
            p.drawEllipse(QPointF(x0 + rollW / 2, cy), rollW / 2, rr);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(120, 80, 34, 200), 0.7));
            // The loop runs for k = 0.66 and k = 0.36, so each end gets two inner rings.
            for (double k = 0.66; k > 0.2; k -= 0.3)
                p.drawEllipse(QPointF(x0 + rollW / 2, cy), rollW / 2 * k, rr * k);
        }
        if (knobs) {
            // Turned wooden handles sticking out of the roll.
            for (int end = 0; end < 2; ++end) {
                // Tips sit 2 px from the image edge. dir flips the curve offsets so the bottom
                // knob mirrors the top one.
                const double yTip = end == 0 ? 2 : h - 2;
                const double yBase = end == 0 ? y0 + 2 : y1 - 2;
                const double cx = x0 + rollW / 2;
                QPainterPath knob;
                const double dir = end == 0 ? 1 : -1;
                knob.moveTo(cx - 4, yBase);
                knob.lineTo(cx - 3, yBase - dir * 4);
                knob.cubicTo(cx - 8, yBase - dir * 8, cx - 7, yTip + dir * 2, cx, yTip);
                knob.cubicTo(cx + 7, yTip + dir * 2, cx + 8, yBase - dir * 8, cx + 3,
                             yBase - dir * 4);
                knob.lineTo(cx + 4, yBase);
                knob.closeSubpath();
                QLinearGradient kg(QPointF(cx - 8, 0), QPointF(cx + 8, 0));
                kg.setColorAt(0, QColor(60, 28, 8));
                kg.setColorAt(0.35, QColor(176, 104, 50));
                kg.setColorAt(1, QColor(48, 22, 6));
                p.setBrush(kg);
                p.setPen(QPen(QColor(30, 12, 2), 0.8));
                p.drawPath(knob);
            }
        }
    }
    p.end();
    return out;
}

// Draws each digit 0 to 9 as a glyph path centred in a 40 x 50 picture with dark red ink, adds a
// drop shadow on a fresh image, and saves it as N0 to N9.
void MakeNumerals() {
    for (int d = 0; d <= 9; ++d) {
        QImage shape = NewImage(40, 50);
        QPainter p;
        Begin(p, shape);
        const QPainterPath path = CenteredText(QString::number(d), SansBold(56), QPointF(20, 24.5));
        QLinearGradient ink(QPointF(0, 4), QPointF(0, 46));
        ink.setColorAt(0, QColor(170, 40, 24));
        ink.setColorAt(1, QColor(92, 14, 8));
        p.setPen(QPen(QColor(60, 8, 2), 1.2));
        p.setBrush(ink);
        p.drawPath(path);
        // A thin highlight along the upper edges, as if embossed.
        p.setClipPath(path);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 200, 160, 120), 1.0));
        // The outline is shifted 0.8 px right and 0.9 px down but clipped to the unshifted glyph.
        // Along the top and left edges it lands inside the glyph and shows; along the bottom and
        // right it falls outside and is cut off.
        p.drawPath(path.translated(0.8, 0.9));
        p.end();
        QImage out = NewImage(40, 50);
        QPainter q;
        Begin(q, out);
        DrawShadowed(q, shape, QPointF(0, 0), QPointF(1, 1.5), QColor(80, 40, 0, 120), 1);
        q.end();
        SavePng(QString("N%1").arg(d), out);
    }
}

} // namespace

// A vertical scroll is drawn as a horizontal scroll with width and height swapped and knobs added,
// then transposed. QTransform(0,1,1,0,0,0) maps (x, y) to (y, x). For 450 x 350 the flat picture
// is 350 wide and 450 tall, and the transposed result is 450 x 350 with the rolls at top and
// bottom.
QImage ScrollImage(int w, int h, bool vertical, int seed) {
    if (!vertical)
        return HorizontalScroll(w, h, seed, false);
    const QImage flat = HorizontalScroll(h, w, seed, true);
    return flat.transformed(QTransform(0, 1, 1, 0, 0, 0));
}

void MakeCounters() {
    // The green and red strips share one geometry and differ only in the lit colour.
    SavePng("DigitsG", DigitStrip(QColor(70, 250, 120)));
    SavePng("DigitsR", DigitStrip(QColor(255, 58, 36)));
    MakeClock();
    SavePng("Svitok2", ScrollImage(150, 100, false, 61));
    SavePng("Svitok3", ScrollImage(150, 50, false, 62));
    SavePng("SvitokBg", ScrollImage(450, 350, true, 63));
    MakeNumerals();
}

} // namespace art
