// Pictures of the club's account window: frames, profile icons, photo placeholders, Zarns.

#include "art.h"
#include "parts.h"

#include <cmath>
#include <functional>

namespace art {

namespace {

// Pi is written out by hand because the code uses no library constant for it; it is used for the
// bead phase in the photo frame and for every angle in the coin and the plate.
constexpr double Pi = 3.14159265358979323846;

// Returns a new canvas the size of shape with shape drawn at the origin through DrawShadowed in
// black at the given alpha, offset and blur. The size is unchanged, so callers leave room in the
// shape image for the offset.
QImage ShadowOf(const QImage& shape, QPointF offset, int alpha, int blur) {
    QImage out = NewImage(shape.width(), shape.height());
    QPainter p;
    Begin(p, out);
    DrawShadowed(p, shape, QPointF(0, 0), offset, QColor(0, 0, 0, alpha), blur);
    p.end();
    return out;
}

// Four stops, light at both ends and darkest at 0.6, so a stroke or fill along a-b shows a dark
// band below a pale start, like polished metal. The frame uses it vertically and the Zarn plate
// diagonally.
QLinearGradient Gold(QPointF a, QPointF b) {
    QLinearGradient g(a, b);
    g.setColorAt(0.0, QColor(255, 244, 190));
    g.setColorAt(0.35, QColor(232, 176, 52));
    g.setColorAt(0.6, QColor(176, 114, 20));
    g.setColorAt(1.0, QColor(250, 210, 110));
    return g;
}

void MakeRamka() {
    // Wide enough for the rating check box beside the star, whose text ends 346 pixels from
    // the frame's left.
    QImage image = NewImage(360, 55);
    QPainter p;
    Begin(p, image);
    // The half-pixel origin puts one-pixel pens on pixel centres. The 3-pixel gold stroke centred
    // on this edge spans 0..3, and the rect ends at 358.5 and 53.5, leaving the same 1.5-pixel
    // margin inside the 360 x 55 image.
    const QRectF outer(1.5, 1.5, 357, 52);
    QLinearGradient fill(outer.topLeft(), outer.bottomLeft());
    fill.setColorAt(0, QColor(255, 255, 255, 110));
    fill.setColorAt(0.5, QColor(255, 255, 255, 40));
    fill.setColorAt(1, QColor(255, 255, 255, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(outer, 13, 13);
    // Medallion behind the star.
    QRadialGradient medal(QPointF(41, 27.5), 30);
    medal.setColorAt(0, QColor(255, 255, 255, 150));
    medal.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(medal);
    p.drawEllipse(QPointF(41, 27.5), 30, 26);
    // The strokes come after both fills, so neither the translucent body nor the medallion covers
    // them.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(Gold(outer.topLeft(), outer.bottomLeft())), 3.0));
    p.drawRoundedRect(outer, 13, 13);
    p.setPen(QPen(QColor(128, 30, 20, 200), 1.0));
    p.drawRoundedRect(outer.adjusted(3, 3, -3, -3), 10, 10);
    p.setPen(QPen(QColor(70, 40, 0, 160), 1.0));
    // Growing the rect by 1 puts this dark line on 0.5 and 359.5, the outermost ring of pixels,
    // just outside the gold.
    p.drawRoundedRect(outer.adjusted(-1, -1, 1, 1), 14, 14);
    // Divider between the star and the rating box.
    p.setPen(QPen(QBrush(Gold(QPointF(0, 8), QPointF(0, 47))), 2.0));
    p.drawLine(QPointF(74, 9), QPointF(74, 46));
    p.end();
    SavePng("RamkaAc", image);
}

// A glossy rounded badge with a white glyph drawn by the callback on a 32 x 32 grid.
QImage ProfileIcon(QColor base, const std::function<void(QPainter&)>& glyph) {
    QImage shape = NewImage(32, 32);
    QPainter p;
    Begin(p, shape);
    QPainterPath body;
    // The badge spans x 1.5..30 and y 1..29.5, so its centre is (15.75, 15.25). The glyphs centre
    // on x 15.75 for this reason.
    body.addRoundedRect(QRectF(1.5, 1.0, 28.5, 28.5), 7, 7);
    GlossyFill(p, body, base, false);
    // The white round-capped pen is set before the callback, so a glyph that only strokes inherits
    // it. Glyphs that fill set NoPen themselves.
    p.setPen(QPen(QColor(255, 255, 255), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The glyph is drawn after GlossyFill so it sits on top of the gloss, and before ShadowOf so
    // the shadow covers badge and glyph together.
    glyph(p);
    p.end();
    return ShadowOf(shape, QPointF(0.7, 1.1), 120, 1);
}

// Draws a head and shoulders centred on at, scaled by k. At k = 1 the head centre is 5.5 pixels
// above at and the torso spans 16 pixels across its base at at.y + 8.
void Person(QPainter& p, QPointF at, double k) {
    // save and restore keep the caller's pen and brush, so a glyph can call Person more than once.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(at + QPointF(0, -5.5 * k), 4.3 * k, 4.6 * k);
    QPainterPath torso;
    torso.moveTo(at + QPointF(-8 * k, 8 * k));
    // Both control points sit at -1k, so the curve rises into a rounded shoulder line.
    // closeSubpath draws the straight base from (8k, 8k) back to the start.
    torso.cubicTo(at + QPointF(-8 * k, -1 * k), at + QPointF(8 * k, -1 * k),
                  at + QPointF(8 * k, 8 * k));
    torso.closeSubpath();
    p.drawPath(torso);
    p.restore();
}

void MakeProfileIcons() {
    // Only the e-mail glyph uses this shared pen. It captures it by reference, which holds because
    // SavePng runs before this function returns.
    const QPen white(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    SavePng("GAcName1", ProfileIcon(QColor(22, 150, 150), [](QPainter& p) {
                Person(p, {15.75, 16.5}, 1.0);
            }));
    SavePng("GAcName2", ProfileIcon(QColor(20, 110, 130), [](QPainter& p) {
                // The smaller figure is drawn first, so the larger one at k 0.9 overlaps it on the
                // right.
                Person(p, {11.5, 17.5}, 0.78);
                Person(p, {20.5, 16}, 0.9);
            }));
    SavePng("GAcAbout", ProfileIcon(QColor(76, 70, 190), [](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                // An "i": a dot, a stem from y 12.5 to 24.5, and a foot bar whose 11.5..20 span
                // centres on x 15.75.
                p.drawEllipse(QPointF(15.75, 8.6), 2.4, 2.4);
                p.drawRoundedRect(QRectF(13.6, 12.5, 4.3, 12), 1.2, 1.2);
                p.drawRect(QRectF(11.5, 22.5, 8.5, 2.2));
            }));
    SavePng("GAcTelephone", ProfileIcon(QColor(40, 160, 70), [](QPainter& p) {
                // A handset outline traced clockwise from the top earpiece, through the inner
                // curve, to the lower mouthpiece and back along the outer curve. It is filled, not
                // stroked.
                QPainterPath h;
                h.moveTo(9, 7);
                h.lineTo(13, 7);
                h.lineTo(14.5, 12);
                h.lineTo(12, 14);
                h.cubicTo(13.5, 17.5, 15, 19, 18, 20);
                h.lineTo(20, 17.5);
                h.lineTo(25, 19);
                h.lineTo(25, 23);
                h.cubicTo(22, 26, 16, 25, 12, 20);
                h.cubicTo(8, 15, 7, 10, 9, 7);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                p.drawPath(h);
            }));
    SavePng(
        "GAcEMail", ProfileIcon(QColor(236, 120, 24), [&](QPainter& p) {
            p.setPen(white);
            // An envelope. The flap's three points meet at x 15.75, the badge centre, and start
            // half a pixel inside the corners so the round-capped strokes don't stick out.
            p.drawRoundedRect(QRectF(7, 9.5, 17.5, 12.5), 1.5, 1.5);
            p.drawPolyline(QPolygonF({QPointF(7.5, 10.5), QPointF(15.75, 17), QPointF(24, 10.5)}));
        }));
    SavePng("GAcWebSite", ProfileIcon(QColor(36, 110, 214), [&](QPainter& p) {
                p.setPen(QPen(Qt::white, 1.7));
                const QPointF c(15.75, 15.25);
                p.drawEllipse(c, 9, 9);
                // The globe's meridian is an ellipse 4 wide and 9 tall inside the 9-radius circle.
                // The latitude lines sit at ±4.6 with half-width 7.6, just inside the circle's
                // half-chord of sqrt(81 − 21.16) ≈ 7.74 there.
                p.drawEllipse(c, 4, 9);
                p.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
                p.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
                p.drawLine(c + QPointF(-7.6, -4.6), c + QPointF(7.6, -4.6));
                p.drawLine(c + QPointF(-7.6, 4.6), c + QPointF(7.6, 4.6));
            }));
    SavePng("GAcSkype", ProfileIcon(QColor(24, 156, 220), [](QPainter& p) {
                // Video call: a camera.
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                // The camera body and its triangular lens end leave a 0.5-pixel gap between x 19.5
                // and 20.
                p.drawRoundedRect(QRectF(6.5, 10, 13, 11), 2.5, 2.5);
                QPainterPath lens;
                lens.moveTo(20, 15.5);
                lens.lineTo(26, 11);
                lens.lineTo(26, 20);
                lens.closeSubpath();
                p.drawPath(lens);
            }));
    SavePng("GAcOK", ProfileIcon(QColor(240, 150, 20), [](QPainter& p) {
                // Classmates: a graduation cap.
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                QPainterPath board;
                // The board is a diamond with its top at y 7 and bottom at y 17. The cap's top
                // edge rises to 18 at the centre so it tucks under the board. The tassel hangs
                // from the right tip.
                board.moveTo(15.75, 7);
                board.lineTo(27, 12);
                board.lineTo(15.75, 17);
                board.lineTo(4.5, 12);
                board.closeSubpath();
                p.drawPath(board);
                QPainterPath cap;
                cap.moveTo(9.5, 15);
                cap.lineTo(9.5, 20);
                cap.cubicTo(12, 23.5, 19.5, 23.5, 22, 20);
                cap.lineTo(22, 15);
                cap.lineTo(15.75, 18);
                cap.closeSubpath();
                p.drawPath(cap);
                p.setPen(QPen(Qt::white, 1.3));
                p.drawLine(QPointF(25.5, 12.5), QPointF(25.5, 20));
                p.drawEllipse(QPointF(25.5, 21), 1.0, 1.0);
            }));
    SavePng("GAcVK", ProfileIcon(QColor(70, 110, 160), [](QPainter& p) {
                // Chat bubble.
                QPainterPath bubble;
                bubble.addRoundedRect(QRectF(6, 7.5, 19.5, 13), 5, 5);
                QPainterPath tail;
                tail.moveTo(10, 19);
                tail.lineTo(9, 25);
                tail.lineTo(15.5, 19.5);
                tail.closeSubpath();
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                // Uniting bubble and tail gives one outline, so the tail joins the bubble with no
                // seam where the two overlap.
                p.drawPath(bubble.united(tail));
                // The dots reuse the badge colour so they read as holes. They sit at x 11, 15.75
                // and 20.5, centred on the badge.
                p.setBrush(QColor(70, 110, 160));
                for (int i = 0; i < 3; ++i)
                    p.drawEllipse(QPointF(11 + 4.75 * i, 14), 1.5, 1.5);
            }));
    SavePng("GAcTelegram", ProfileIcon(QColor(40, 170, 230), [](QPainter& p) {
                // A paper plane.
                p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.setBrush(Qt::white);
                QPainterPath wing;
                wing.moveTo(5.5, 15);
                wing.lineTo(26, 7);
                wing.lineTo(13, 18);
                wing.closeSubpath();
                p.drawPath(wing);
                QPainterPath lower;
                lower.moveTo(13, 18);
                lower.lineTo(26, 7);
                lower.lineTo(20.5, 24);
                lower.closeSubpath();
                p.setBrush(QColor(220, 240, 255));
                p.drawPath(lower);
                p.setBrush(QColor(190, 225, 250));
                QPainterPath fold;
                fold.moveTo(13, 18);
                fold.lineTo(14, 24);
                fold.lineTo(16.5, 20);
                fold.closeSubpath();
                p.drawPath(fold);
            }));
    SavePng("GAcFaceBook", ProfileIcon(QColor(50, 80, 170), [](QPainter& p) {
                // A network of friends.
                const QPointF a(9, 21), b(22.5, 21), c(15.75, 9.5);
                p.setPen(QPen(Qt::white, 1.6));
                // The lines are drawn before the nodes, so the 3.6-radius discs cover the line
                // ends at each vertex.
                p.drawLine(a, b);
                p.drawLine(b, c);
                p.drawLine(c, a);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                for (QPointF pt : {a, b, c})
                    p.drawEllipse(pt, 3.6, 3.6);
            }));
    SavePng("GAcTwitter", ProfileIcon(QColor(30, 180, 200), [](QPainter& p) {
                p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
                p.drawLine(QPointF(13, 7.5), QPointF(11, 23.5));
                p.drawLine(QPointF(20.5, 7.5), QPointF(18.5, 23.5));
                p.drawLine(QPointF(7.5, 12.5), QPointF(24.5, 12.5));
                p.drawLine(QPointF(7, 18.5), QPointF(24, 18.5));
            }));
    SavePng("GAcInstagramm", ProfileIcon(QColor(180, 50, 160), [](QPainter& p) {
                // A photo camera.
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                QPainterPath body;
                body.addRoundedRect(QRectF(6, 10.5, 19.5, 13.5), 2.5, 2.5);
                // The viewfinder bump overlaps the body top from y 10.5 to 11.
                body.addRect(QRectF(11.5, 8, 8, 3));
                QPainterPath lens;
                lens.addEllipse(QPointF(15.75, 17), 4.2, 4.2);
                // Subtracting the 4.2 lens leaves a hole showing the badge colour. The 2.3 disc
                // drawn next fills its middle, leaving a 1.9-pixel ring.
                p.drawPath(body.subtracted(lens));
                p.drawEllipse(QPointF(15.75, 17), 2.3, 2.3);
            }));
    SavePng("GAcYouTube", ProfileIcon(QColor(210, 40, 40), [](QPainter& p) {
                // A screen playing a video.
                p.setPen(QPen(Qt::white, 1.8));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(6, 8, 19.5, 14), 2, 2);
                // The line at y 25 is the stand below the screen, which ends at y 22.
                p.drawLine(QPointF(11, 25), QPointF(20.5, 25));
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                QPainterPath play;
                play.moveTo(13.5, 11.5);
                play.lineTo(20, 15);
                play.lineTo(13.5, 18.5);
                play.closeSubpath();
                p.drawPath(play);
            }));
}

// A gilded picture frame around a 200 x 250 opening at (20, 20).
void MakePhotoFrame() {
    const int w = 240, h = 290, border = 20;
    QImage image = NewImage(w, h);
    // The light vector points up-left (y grows downward in the image) and toward the viewer. It is
    // normalised through ll in the Lambert term instead of here.
    const double lx = -0.55, ly = -0.65, lz = 0.9;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    // The moulding height across the bar, continuous at each joint. A quarter-circle rises to 1 by
    // t 0.2, a sine dip of 0.25 runs to 0.45, a straight slope reaches 0.7 at t 0.7, and a fall
    // reaches 0 at the opening.
    auto profile = [](double t) { // outer edge 0, opening 1
        if (t < 0.2)
            return std::sqrt(std::max(0.0, 1 - std::pow((0.2 - t) / 0.2, 2)));
        if (t < 0.45)
            return 1.0 - 0.25 * std::sin((t - 0.2) / 0.25 * Pi);
        if (t < 0.7)
            return 1.0 - (t - 0.45) * 1.2;
        return 0.7 * (1 - std::pow((t - 0.7) / 0.3, 1.4));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The opening is skipped, so those pixels keep whatever NewImage gave and only the
            // 20-pixel border is shaded.
            if (x >= border && x < w - border && y >= border && y < h - border)
                continue;
            const double dl = x, dr = w - 1 - x, dt = y, db = h - 1 - y;
            double d = dl;
            int bar = 0;
            // The nearest edge picks the bar. The comparisons are strict, so ties keep the earlier
            // bar: on the diagonal where dl equals dt, the left bar wins over the top.
            if (dr < d) {
                d = dr;
                bar = 1;
            }
            if (dt < d) {
                d = dt;
                bar = 2;
            }
            if (db < d) {
                d = db;
                bar = 3;
            }
            // The +0.5 samples pixel centres. The outermost pixel gets t 0.025 and the innermost
            // border pixel t 0.975.
            const double t = std::clamp((d + 0.5) / border, 0.0, 1.0);
            const double eps = 0.01;
            // A central difference with eps 0.01, clamped to 0..1 at the ends. Dividing by border
            // turns a slope per unit of t into a slope per pixel, and the factor 6 exaggerates the
            // relief.
            const double slope =
                (profile(std::min(1.0, t + eps)) - profile(std::max(0.0, t - eps))) / (2 * eps) /
                border * 6.0;
            // dir points from the bar's outer edge toward the opening, so the tilt faces the right
            // way on all four bars.
            const double dirx = bar == 0 ? 1 : bar == 1 ? -1 : 0;
            const double diry = bar == 2 ? 1 : bar == 3 ? -1 : 0;
            const double nx = -slope * dirx, ny = -slope * diry;
            const double nl = std::sqrt(nx * nx + ny * ny + 1);
            // On a flat part the normal is (0, 0, 1). Then lambert = 0.9 / sqrt(1.535) ≈ 0.726,
            // which mixes the two golds at about 0.69 before grain.
            const double lambert = (nx * lx + ny * ly + lz) / (nl * ll);
            const double along = bar <= 1 ? y : x;
            // Grain runs along the bar's length, using y on the side bars and x on the top and
            // bottom. The fourth argument differs for each bar.
            const double grain = Fbm(along * 0.3, t * 6, 2, 90 + bar) - 0.5;
            QColor c = Mix(QColor(120, 74, 12), QColor(250, 206, 96),
                           Clamp01(lambert * 0.95 + grain * 0.25));
            // The highlight would reach full cream only at lambert 0.98 + 1/12, which is above the
            // highest possible value of 1. The blend therefore tops out near 0.24.
            if (lambert > 0.98)
                c = Mix(c, QColor(255, 250, 220), (lambert - 0.98) * 12);
            // A bead of small balls on the inner step.
            if (t > 0.72 && t < 0.88) {
                const double phase = std::fmod(along + 0.5, 5.0) / 5.0;
                const double bead = std::sin(phase * Pi);
                c = Shade(c, 0.7 + 0.45 * bead);
            }
            image.setPixel(x, y, c.rgba());
        }
    QPainter p;
    Begin(p, image);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 40, 0), 1.0));
    p.drawRect(QRectF(0.5, 0.5, w - 1, h - 1));
    // This outline starts at 19.5 with width 201, so it lies on the innermost border pixels, 19
    // and 220, around the 200 x 250 opening.
    p.drawRect(QRectF(border - 0.5, border - 0.5, w - 2 * border + 1, h - 2 * border + 1));
    p.setPen(QPen(QColor(90, 56, 6, 150), 1.0));
    // Each diagonal joins an outer corner to the matching opening corner, marking the mitre where
    // the nearest-edge split changes bar.
    p.drawLine(QPointF(0.5, 0.5), QPointF(border, border));
    p.drawLine(QPointF(w - 0.5, 0.5), QPointF(w - border, border));
    p.drawLine(QPointF(0.5, h - 0.5), QPointF(border, h - border));
    p.drawLine(QPointF(w - 0.5, h - 0.5), QPointF(w - border, h - border));
    p.end();
    SavePng("GAcFrame", image);
}

void MakePlaceholder(bool male) {
    // The size matches the frame's 200 x 250 opening.
    QImage image = NewImage(200, 250);
    QPainter p;
    Begin(p, image);
    const QColor top = male ? QColor(196, 216, 240) : QColor(246, 214, 228);
    const QColor bottom = male ? QColor(120, 150, 196) : QColor(214, 150, 180);
    QRadialGradient bg(QPointF(100, 90), 190);
    bg.setColorAt(0, top);
    bg.setColorAt(1, bottom);
    p.fillRect(image.rect(), bg);
    const QColor figure = male ? QColor(70, 96, 140) : QColor(160, 80, 120);
    QLinearGradient fg(QPointF(0, 40), QPointF(0, 250));
    fg.setColorAt(0, Shade(figure, 1.25));
    fg.setColorAt(1, Shade(figure, 0.8));
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    if (!male) {
        // Long hair behind the head and shoulders.
        QPainterPath hair;
        hair.moveTo(52, 170);
        hair.cubicTo(40, 110, 48, 40, 100, 38);
        hair.cubicTo(152, 40, 160, 110, 148, 170);
        hair.closeSubpath();
        p.setBrush(Shade(figure, 0.75));
        p.drawPath(hair);
        p.setBrush(fg);
    }
    p.drawEllipse(QPointF(100, 100), male ? 40 : 36, male ? 46 : 44);
    QPainterPath body;
    // The body starts and ends at y 252, below the 250-pixel image, so its closing edge falls
    // outside the picture.
    body.moveTo(18, 252);
    body.cubicTo(18, 180, 56, 160, 100, 158);
    body.cubicTo(144, 160, 182, 180, 182, 252);
    body.closeSubpath();
    p.drawPath(body);
    // The neck runs from y 138 to 166. It overlaps the head, which ends at 146 or 144, and the
    // shoulders, which peak at 158, so the figure has no gap.
    p.drawRect(QRectF(86, 138, 28, 28));
    // Soft light on the figure.
    QRadialGradient shine(QPointF(84, 78), 50);
    shine.setColorAt(0, QColor(255, 255, 255, 70));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(100, 100), 40, 46);
    // A question mark: no photo yet.
    p.setFont(ComicBold(40));
    p.setPen(QColor(255, 255, 255, 150));
    p.drawText(QRectF(0, 176, 200, 60), Qt::AlignCenter, "?");
    p.end();
    SavePng(male ? "GAcNoM" : "GAcNoF", image);
}

QImage Coin(int size) {
    QImage shape = NewImage(size, size);
    QPainter p;
    Begin(p, shape);
    // Everything is drawn on a 64-unit grid scaled to size, so Coin(64) draws at 1:1.
    p.scale(size / 64.0, size / 64.0);
    // Edge (thickness) then face.
    p.setPen(QPen(QColor(100, 60, 0), 1.0));
    p.setBrush(QColor(170, 112, 20));
    // The edge disc sits 3 units below the face disc of the same radius. That leaves a crescent of
    // edge colour under the face, which reads as the coin's thickness.
    p.drawEllipse(QPointF(31.5, 33.5), 28.5, 28.5);
    QLinearGradient face(QPointF(8, 6), QPointF(56, 58));
    face.setColorAt(0, QColor(255, 246, 190));
    face.setColorAt(0.45, QColor(244, 190, 60));
    face.setColorAt(1, QColor(190, 124, 16));
    p.setBrush(face);
    p.drawEllipse(QPointF(31.5, 30.5), 28.5, 28.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(150, 96, 10, 200), 1.4));
    p.drawEllipse(QPointF(31.5, 30.5), 23, 23);
    // Beads along the rim.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 160, 200));
    for (int i = 0; i < 32; ++i) {
        const double a = i * 2 * Pi / 32;
        // Beads at radius 25.8 lie between the inner ring at 23 and the face edge at 28.5.
        p.drawEllipse(QPointF(31.5 + std::cos(a) * 25.8, 30.5 + std::sin(a) * 25.8), 0.9, 0.9);
    }
    // Embossed Z.
    const QPainterPath z = CenteredText("Z", SansBold(34), QPointF(31.5, 30.5));
    p.setBrush(QColor(255, 250, 220));
    // The Z is drawn three times: a light copy up-left, a dark copy down-right, then the gradient
    // face on top. Only the offset slivers of the first two stay visible, as a bevel. The pen is
    // still NoPen from the rim beads.
    p.drawPath(z.translated(-0.8, -0.8));
    p.setBrush(QColor(140, 84, 4));
    p.drawPath(z.translated(0.9, 0.9));
    QLinearGradient zf(QPointF(0, 14), QPointF(0, 46));
    zf.setColorAt(0, QColor(250, 200, 80));
    zf.setColorAt(1, QColor(214, 148, 30));
    p.setBrush(zf);
    p.drawPath(z);
    // Shine.
    QRadialGradient shine(QPointF(20, 16), 18);
    shine.setColorAt(0, QColor(255, 255, 255, 150));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(31.5, 30.5), 28, 28);
    p.end();
    return shape;
}

void MakeZarns() {
    // ShadowOf keeps the coin's 64 x 64 size.
    SavePng("GZarns128", ShadowOf(Coin(64), QPointF(1.5, 2), 120, 2));
    // The balance plate: a blue enamel medallion with a gold rim; the number is written across
    // its middle in yellow.
    QImage shape = NewImage(128, 128);
    QPainter p;
    Begin(p, shape);
    // (63.5, 63.5) is the centre of the 128 canvas. The gold disc reaches 61, the beads sit at
    // 56.5 and the enamel at 51, so the beads fall on the gold band.
    const QPointF c(63.5, 63.5);
    p.setPen(QPen(QColor(90, 56, 0), 1.0));
    p.setBrush(QBrush(Gold(QPointF(6, 6), QPointF(122, 122))));
    p.drawEllipse(c, 61, 61);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * Pi / 40;
        p.setBrush(QColor(255, 240, 180, 210));
        p.drawEllipse(c + QPointF(std::cos(a) * 56.5, std::sin(a) * 56.5), 1.5, 1.5);
    }
    // The gradient centre is offset up-left, so the enamel is lightest there.
    QRadialGradient enamel(c + QPointF(-12, -16), 64);
    enamel.setColorAt(0, QColor(46, 76, 170));
    enamel.setColorAt(0.6, QColor(20, 36, 110));
    enamel.setColorAt(1, QColor(8, 14, 60));
    p.setPen(QPen(QColor(110, 70, 6), 1.6));
    p.setBrush(enamel);
    p.drawEllipse(c, 51, 51);
    // Laurel sprigs along the lower edge.
    p.setPen(Qt::NoPen);
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 6; ++i) {
            // π/2 points straight down because y grows downward. Each side gets six leaves at 0.35
            // to 1.30 radians off the bottom, 0.19 apart.
            const double a = Pi / 2 + side * (0.35 + i * 0.19);
            const QPointF at = c + QPointF(std::cos(a) * 42, std::sin(a) * 42);
            // Each leaf is moved to a point at radius 42 and turned by its angle plus a 60-degree
            // tilt. save and restore stop these transforms from piling up from leaf to leaf.
            p.save();
            p.translate(at);
            p.rotate(a * 180 / Pi + side * 60);
            p.setBrush(QColor(232, 184, 60));
            p.drawEllipse(QPointF(0, 0), 5.2, 2.2);
            p.restore();
        }
    // Small stars above the number.
    auto star = [&](QPointF at, double r) {
        QPainterPath s;
        for (int i = 0; i < 10; ++i) {
            const double a = -Pi / 2 + i * Pi / 5;
            const double rr = i % 2 ? r * 0.42 : r;
            const QPointF pt = at + QPointF(std::cos(a) * rr, std::sin(a) * rr);
            i ? s.lineTo(pt) : s.moveTo(pt);
        }
        s.closeSubpath();
        p.setBrush(QColor(255, 220, 90));
        p.drawPath(s);
    };
    star(QPointF(63.5, 22), 6);
    star(QPointF(46, 26), 3.5);
    star(QPointF(81, 26), 3.5);
    // Glass shine.
    QPainterPath shine;
    // The shine covers only the upper part of the enamel, from y 16 to 52, fading downward.
    shine.addEllipse(QRectF(26, 16, 70, 36));
    QLinearGradient sg(QPointF(0, 16), QPointF(0, 52));
    sg.setColorAt(0, QColor(255, 255, 255, 60));
    sg.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(sg);
    p.drawPath(shine);
    p.end();
    SavePng("GZarnsT128", ShadowOf(shape, QPointF(1.5, 2), 120, 2));
}

} // namespace

// Gives code outside this file the bare coin at any size, without the shadow that GZarns128 gets.
QImage CoinImage(int size) {
    return Coin(size);
}

// Each generator saves its own images, and none uses another's result.
void MakeClub() {
    MakeRamka();
    MakeProfileIcons();
    MakePhotoFrame();
    MakePlaceholder(true);
    MakePlaceholder(false);
    MakeZarns();
}

} // namespace art
