// Looping animations: the champion figures, the club stars, the globe, the name-entry quill
// and the two small animations of the about window.

#include "art.h"
#include "parts.h"

#include <cmath>

namespace art {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Colours the animations usually sit on; their soft edges are blended over these.
const QColor MainMatte(12, 30, 50);      // the deep main background by the champion scroll
// Both the star and globe animations are saved over this matte.
const QColor TabMatte(100, 232, 255);    // lower part of the club tabs' gradient
const QColor DialogMatte(214, 228, 244); // the light dialog background
// Both about-window animations are saved over this matte.
const QColor PanelMatte(210, 240, 240);  // the about window's light cyan panel

// Builds an eight-point star at 45-degree steps: even i gives the four long points at radius r (0,
// 90, 180 and 270 degrees), odd i the four short ones at 0.22 r. An alpha of 0.01 or less draws
// nothing, so fully faded twinkles cost no path; otherwise alpha is clamped to 0..1 and scaled,
// e.g. 0.5 gives 127. save and restore keep the caller's pen and brush.
void Sparkle(QPainter& p, QPointF c, double r, double alpha, QColor color = QColor(255, 250, 210)) {
    if (alpha <= 0.01)
        return;
    QPainterPath s;
    for (int i = 0; i < 8; ++i) {
        const double a = i * Pi / 4;
        const double rr = i % 2 ? r * 0.22 : r;
        const QPointF pt = c + QPointF(std::cos(a) * rr, std::sin(a) * rr);
        i ? s.lineTo(pt) : s.moveTo(pt);
    }
    s.closeSubpath();
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(color, int(255 * std::clamp(alpha, 0.0, 1.0))));
    p.drawPath(s);
    p.restore();
}

// Draws the segment twice: first darker and 1.6 wider, then in the given colour on top, leaving a
// 0.8-pixel outline on each side. Round caps let two limbs sharing an end point join without a
// gap.
void Limb(QPainter& p, QPointF a, QPointF b, double width, QColor color) {
    p.save();
    p.setPen(QPen(Shade(color, 0.55), width + 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.restore();
}

// Angles start at the +x axis and, because y grows downward, positive degrees turn clockwise on
// screen. For example, 200 degrees with length 24 gives an offset of about (-22.6, -8.2): left and
// slightly up.
QPointF Polar(QPointF from, double length, double degrees) {
    const double a = degrees * Pi / 180;
    return from + QPointF(std::cos(a) * length, std::sin(a) * length);
}

// Long hair falling behind the shoulders; drawn before the body.
void HairBack(QPainter& p, QPointF c, double sway) {
    const QColor hair(190, 80, 36);
    QPainterPath back;
    back.moveTo(c + QPointF(-16, -4));
    // sway shifts only the lower control and end points; both top points at x of plus and minus 16
    // stay fixed, so the hair swings from the head.
    back.cubicTo(c + QPointF(-22 + sway, 18), c + QPointF(-20 + sway, 30),
                 c + QPointF(-13 + sway, 36));
    back.lineTo(c + QPointF(13 + sway, 36));
    back.cubicTo(c + QPointF(20 + sway, 30), c + QPointF(22 + sway, 18), c + QPointF(16, -4));
    back.closeSubpath();
    p.save();
    p.setPen(QPen(Shade(hair, 0.6), 1.0));
    p.setBrush(Shade(hair, 0.9));
    p.drawPath(back);
    p.restore();
}

// c is the face centre. Ears go in before the face so the face ellipse covers their inner halves;
// the hair is drawn over the top of the face and the features last. The face gradient is centred
// up and to the left, so the brightest spot sits there. Male hair ends near ear level (y 0 to -1),
// female hair reaches 4 below the centre.
void Head(QPainter& p, QPointF c, bool male) {
    const QColor skin(250, 206, 166), outline(150, 96, 60);
    const QColor hair = male ? QColor(92, 54, 24) : QColor(190, 80, 36);
    p.save();
    // Ears, face.
    p.setPen(QPen(outline, 1.0));
    p.setBrush(skin);
    p.drawEllipse(c + QPointF(-14, 2), 3.2, 4.2);
    p.drawEllipse(c + QPointF(14, 2), 3.2, 4.2);
    QRadialGradient face(c + QPointF(-4, -5), 20);
    face.setColorAt(0, QColor(255, 226, 196));
    face.setColorAt(1, skin);
    p.setBrush(face);
    p.drawEllipse(c, 14, 16);
    // Hair on top.
    QPainterPath top;
    if (male) {
        top.moveTo(c + QPointF(-14.5, 0));
        top.cubicTo(c + QPointF(-17, -20), c + QPointF(15, -24), c + QPointF(14.5, -1));
        top.cubicTo(c + QPointF(10, -10), c + QPointF(-2, -8), c + QPointF(-8, -11));
        top.cubicTo(c + QPointF(-10, -6), c + QPointF(-12, -3), c + QPointF(-14.5, 0));
    } else {
        top.moveTo(c + QPointF(-15, 4));
        top.cubicTo(c + QPointF(-18, -22), c + QPointF(18, -22), c + QPointF(15, 4));
        top.cubicTo(c + QPointF(12, -6), c + QPointF(4, -10), c + QPointF(-2, -9));
        top.cubicTo(c + QPointF(-8, -6), c + QPointF(-12, -2), c + QPointF(-15, 4));
    }
    QLinearGradient hg(c + QPointF(0, -20), c + QPointF(0, 4));
    hg.setColorAt(0, Shade(hair, 1.3));
    hg.setColorAt(1, hair);
    p.setPen(QPen(Shade(hair, 0.6), 1.0));
    p.setBrush(hg);
    p.drawPath(top);
    // Eyes, cheeks, smile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(c + QPointF(-5, 1), 1.7, 2.1);
    p.drawEllipse(c + QPointF(5, 1), 1.7, 2.1);
    p.setBrush(Qt::white);
    p.drawEllipse(c + QPointF(-4.4, 0.2), 0.6, 0.6);
    p.drawEllipse(c + QPointF(5.6, 0.2), 0.6, 0.6);
    p.setBrush(QColor(255, 140, 130, 110));
    p.drawEllipse(c + QPointF(-8.5, 6), 3, 2);
    p.drawEllipse(c + QPointF(8.5, 6), 3, 2);
    p.setBrush(QColor(190, 60, 60));
    QPainterPath mouth;
    mouth.moveTo(c + QPointF(-5, 6.5));
    mouth.quadTo(c + QPointF(0, 13), c + QPointF(5, 6.5));
    mouth.closeSubpath();
    p.drawPath(mouth);
    p.restore();
}

// t runs from 0 up to (frames - 1)/frames, so the last frame leads smoothly back to the first.
// bounce is abs(sin(2 pi t)) times 2.5, so the figure hops twice per loop, peaking at 2.5 when t
// is 0.25 and 0.75. The figure is designed around x = 62; the picture is shifted to its centre,
// scaled, and then shifted by -62 in scaled units so the figure and the raised prize fit. Parts
// are drawn back to front, so each later part covers earlier ones.
QImage Champion(bool male, int frame, int frames) {
    const int w = male ? 124 : 143, h = male ? 169 : 143;
    QImage image = NewImage(w, h);
    QPainter p;
    Begin(p, image);
    const double t = double(frame) / frames;
    const double bounce = std::abs(std::sin(t * 2 * Pi)) * 2.5;
    // Fit the figure, the raised prize included, into the picture.
    p.translate(w / 2.0, 0);
    if (male) {
        p.scale(0.93, 0.93);
        p.translate(-62, 12);
    } else {
        p.scale(0.84, 0.84);
        p.translate(-62, 2);
    }
    // Lifts the whole figure; the shoes add half the bounce back, so the feet rise only half as
    // far as the body.
    p.translate(0, -bounce);
    const QColor shirt = male ? QColor(36, 110, 200) : QColor(214, 50, 120);
    const QColor trousers = male ? QColor(44, 52, 84) : QColor(250, 206, 166);
    const QColor skin(250, 206, 166);
    if (!male)
        HairBack(p, QPointF(62, 38), std::sin(t * 2 * Pi) * 1.5);
    // Legs and shoes.
    Limb(p, QPointF(54, 112), QPointF(51, 154), male ? 11 : 7, trousers);
    Limb(p, QPointF(70, 112), QPointF(73, 154), male ? 11 : 7, trousers);
    p.setPen(QPen(QColor(30, 16, 8), 1));
    p.setBrush(male ? QColor(80, 44, 20) : QColor(180, 30, 60));
    p.drawEllipse(QPointF(48, 159 + bounce * 0.5), 8, 4.2);
    p.drawEllipse(QPointF(76, 159 + bounce * 0.5), 8, 4.2);
    // Body.
    QPainterPath body;
    if (male) {
        body.moveTo(40, 66);
        body.cubicTo(46, 58, 78, 58, 84, 66);
        body.lineTo(80, 118);
        body.lineTo(44, 118);
        body.closeSubpath();
    } else {
        body.moveTo(44, 66);
        body.cubicTo(50, 58, 74, 58, 80, 66);
        body.lineTo(76, 96);
        body.cubicTo(88, 110, 92, 122, 94, 130);
        body.lineTo(30, 130);
        body.cubicTo(32, 122, 36, 110, 48, 96);
        body.closeSubpath();
    }
    QLinearGradient bg(QPointF(40, 0), QPointF(84, 0));
    bg.setColorAt(0, Shade(shirt, 1.3));
    bg.setColorAt(0.6, shirt);
    bg.setColorAt(1, Shade(shirt, 0.7));
    p.setPen(QPen(Shade(shirt, 0.45), 1.2));
    p.setBrush(bg);
    p.drawPath(body);
    if (male) {
        // Collar and belt.
        p.setBrush(Qt::white);
        QPainterPath collar;
        collar.moveTo(54, 60);
        collar.lineTo(62, 70);
        collar.lineTo(70, 60);
        collar.closeSubpath();
        p.drawPath(collar);
        p.setBrush(QColor(60, 36, 16));
        p.drawRect(QRectF(44, 108, 36, 5));
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(QRectF(59, 108, 6, 5));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 90));
        p.drawRect(QRectF(46, 94, 32, 4));
    }
    // Waving arm (viewer's left).
    const double wave = -125 + 25 * std::sin(t * 2 * Pi);
    const QPointF shoulderL(44, 68);
    const QPointF elbowL = Polar(shoulderL, 24, 200);
    const QPointF handL = Polar(elbowL, 22, wave);
    Limb(p, shoulderL, elbowL, 9, shirt);
    Limb(p, elbowL, handL, 8, skin);
    p.setPen(QPen(QColor(150, 96, 60), 1));
    p.setBrush(skin);
    p.drawEllipse(handL, 5.2, 5.2);
    // Raised arm holding the prize (viewer's right).
    const double lift = std::sin(t * 2 * Pi) * 2.0;
    const QPointF shoulderR(80, 68);
    const QPointF elbowR(96, 52 - lift * 0.5);
    const QPointF handR(99, 32 - lift);
    Limb(p, shoulderR, elbowR, 9, shirt);
    Limb(p, elbowR, handR, 8, skin);
    if (male) {
        const QImage cup = TrophyImage(0.45);
        p.drawImage(handR - QPointF(18, 31), cup);
    } else {
        // A bouquet.
        p.setPen(QPen(QColor(40, 120, 40), 2.0));
        for (int i = -1; i <= 1; ++i)
            p.drawLine(handR + QPointF(0, 4), handR + QPointF(i * 6, -12));
        // Five blossoms 4 apart from -8 to +8 around the hand; colours cycle as 0, 1, 2, 0, 1, and
        // odd blossoms sit 5 higher to form a rounded bunch.
        const QColor petals[3] = {{255, 90, 120}, {255, 210, 60}, {250, 120, 200}};
        for (int i = 0; i < 5; ++i) {
            const QPointF c = handR + QPointF(-8 + i * 4, -14 - (i % 2) * 5);
            p.setPen(QPen(Shade(petals[i % 3], 0.6), 0.8));
            p.setBrush(petals[i % 3]);
            p.drawEllipse(c, 4.2, 4.2);
            p.setBrush(QColor(255, 240, 160));
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, 1.4, 1.4);
        }
    }
    // The hand is drawn again after the prize so the fingers cover the cup or the stems.
    p.setPen(QPen(QColor(150, 96, 60), 1));
    p.setBrush(skin);
    p.drawEllipse(handR, 5.2, 5.2);
    // Neck and head.
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    // The neck is drawn before the head so the chin covers its top edge.
    p.drawRect(QRectF(57, 52, 10, 9));
    Head(p, QPointF(62, 38), male);
    // Twinkles around the prize.
    for (int i = 0; i < 3; ++i) {
        // Each twinkle runs twice per loop, offset by a third of a cycle from the others.
        // sin(phase pi) rises from 0 to 1 and back, so size (3 to 6) and opacity grow and fade
        // together. Angles i times 2.1 radians spread the three over an ellipse 18 wide and 10
        // high, centred 24 above the hand.
        const double phase = std::fmod(t * 2 + i / 3.0, 1.0);
        const QPointF at = QPointF(99, 8) + QPointF(std::cos(i * 2.1) * 18, std::sin(i * 2.1) * 10);
        Sparkle(p, at, 3 + 3 * std::sin(phase * Pi), std::sin(phase * Pi));
    }
    p.end();
    return image;
}

QImage StarFrame(QColor color, int frame, int frames) {
    QImage image = NewImage(55, 45);
    QPainter p;
    Begin(p, image);
    const double t = double(frame) / frames;
    const double pulse = 1.0 + 0.06 * std::sin(t * 2 * Pi);
    const QPointF c(27.5, 23.5);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Starts at -pi/2 (straight up) with steps of pi/5, so even points at radius 20 and odd
        // points at 8.5 make a five-pointed star; the whole star rocks by up to 0.08 radians and
        // pulses by 6 percent.
        const double a = -Pi / 2 + i * Pi / 5 + 0.08 * std::sin(t * 2 * Pi);
        const double r = (i % 2 ? 8.5 : 20.0) * pulse;
        const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    QRadialGradient g(c + QPointF(-5, -6), 24);
    g.setColorAt(0, Shade(color, 1.7));
    g.setColorAt(0.5, color);
    g.setColorAt(1, Shade(color, 0.5));
    p.setPen(QPen(Shade(color, 0.35), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(g);
    p.drawPath(star);
    // Facets: lines from the centre to the points.
    p.setPen(QPen(WithAlpha(Shade(color, 0.5), 110), 0.8));
    // Only even i, the outer points, get a facet line, ending at 19 so it stops just short of the
    // 20 tip.
    for (int i = 0; i < 10; i += 2) {
        const double a = -Pi / 2 + i * Pi / 5 + 0.08 * std::sin(t * 2 * Pi);
        p.drawLine(c, c + QPointF(std::cos(a) * 19 * pulse, std::sin(a) * 19 * pulse));
    }
    // A glint travelling over the star.
    p.setClipPath(star);
    // Over 12 frames the band's start moves from -30 to 52.5, crossing the star diagonally. The
    // clip keeps the glint on the star, and clipping is turned off again so the sparkles can fall
    // outside it.
    const double sweep = -30 + 90 * t;
    QLinearGradient glint(QPointF(sweep, 0), QPointF(sweep + 14, 14));
    glint.setColorAt(0, QColor(255, 255, 255, 0));
    glint.setColorAt(0.5, QColor(255, 255, 255, 170));
    glint.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glint);
    p.drawRect(image.rect());
    p.setClipping(false);
    // One sparkle follows abs(sin) and the other abs(cos), so one fades while the other brightens,
    // each blinking twice per loop; at t = 0 the first has alpha 0 and Sparkle skips it.
    Sparkle(p, QPointF(44, 9), 4.5 * std::abs(std::sin(t * 2 * Pi)), std::abs(std::sin(t * 2 * Pi)),
            Qt::white);
    Sparkle(p, QPointF(10, 36), 3.5 * std::abs(std::cos(t * 2 * Pi)),
            std::abs(std::cos(t * 2 * Pi)), Qt::white);
    p.end();
    return image;
}

QImage GlobeFrame(int frame, int frames) {
    QImage image = NewImage(60, 75);
    QPainter p;
    Begin(p, image);
    // Stand: a golden half meridian and a wooden foot.
    p.setPen(QPen(QColor(110, 70, 10), 1.0));
    QLinearGradient foot(QPointF(0, 62), QPointF(0, 74));
    foot.setColorAt(0, QColor(170, 100, 50));
    foot.setColorAt(1, QColor(80, 40, 16));
    p.setBrush(foot);
    p.drawRoundedRect(QRectF(14, 66, 32, 8), 3, 3);
    p.setBrush(QColor(200, 150, 60));
    p.drawRect(QRectF(27, 56, 6, 11));
    // The turn angle advances 2 pi over the frames; with 24 frames that is pi/12 per frame, and a
    // 25th frame would repeat the first.
    p.drawImage(QRectF(6, 4, 48, 48), GlobeImage(48, 2 * Pi * frame / frames));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 170, 60), 2.4));
    // Qt arc angles are in sixteenths of a degree: the meridian starts at 100 degrees and runs 200
    // degrees counter-clockwise, over the left side of the globe. The second, thinner arc on a
    // slightly larger rectangle gives the gold band a dark outer edge.
    p.drawArc(QRectF(3, 1, 54, 54), 100 * 16, 200 * 16);
    p.setPen(QPen(QColor(120, 80, 10), 0.8));
    p.drawArc(QRectF(1.8, -0.2, 56.4, 56.4), 100 * 16, 200 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 90));
    // The two pivots sit near the ends of the meridian's circle, whose top and bottom are at y 1
    // and 55.
    p.drawEllipse(QPointF(30, 2), 2.2, 2.2);
    p.drawEllipse(QPointF(30, 54), 2.2, 2.2);
    p.end();
    return image;
}

QImage QuillFrame(int frame, int frames) {
    QImage image = NewImage(112, 105);
    QPainter p;
    Begin(p, image);
    // A sheet of parchment, slightly turned.
    p.save();
    p.translate(50, 70);
    p.rotate(-6);
    QImage sheet = NewImage(84, 62);
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 84; ++x) {
            QColor c = ParchmentAt(x + 300, y, 71);
            // Distance in pixels to the nearest side of the sheet, e.g. 0 at a corner and 30 on
            // row 30 at column 40; the brown mix amount is computed from it.
            const double edge = std::min(std::min(x, 83 - x), std::min(y, 61 - y));
            c = Mix(c, QColor(170, 120, 60), 0.5 * (1 - Smooth(0, 6, edge)));
            sheet.setPixel(x, y, c.rgba());
        }
    p.setPen(QPen(QColor(120, 80, 30), 1));
    p.drawImage(QPointF(-42, -31), sheet);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(-42, -31, 84, 62));
    // Handwriting appears along three lines.
    const double progress = double(frame) / (frames - 1) * 3.0;
    QPointF tip(-32, -16);
    p.setPen(QPen(QColor(30, 30, 110), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int line = 0; line < 3; ++line) {
        const double amount = std::clamp(progress - line, 0.0, 1.0);
        // A line that has not started means no later line has either, so the loop can stop.
        if (amount <= 0)
            break;
        const double y0 = -16 + line * 14;
        const double length = line == 2 ? 38 : 62;
        QPainterPath ink;
        // int(amount times 40) of 40 steps are drawn, so each line grows left to right; with
        // amount 0.06, steps is 2. tip ends on the last point drawn and stays at (-32, -16), the
        // start of the first line, when nothing is written yet.
        const int steps = int(amount * 40);
        for (int s = 0; s <= steps; ++s) {
            const double x = -32 + length * s / 40.0;
            const double y =
                y0 + std::sin(s * 1.3 + line) * 2.6 - std::abs(std::sin(s * 0.55)) * 1.5;
            s ? ink.lineTo(x, y) : ink.moveTo(x, y);
            tip = QPointF(x, y);
        }
        p.drawPath(ink);
    }
    p.restore();
    // The quill, its tip on the last written point.
    QTransform turn;
    turn.translate(50, 70);
    turn.rotate(-6);
    const QPointF at = turn.map(tip);
    p.save();
    p.translate(at);
    // The nib is at the origin and the feather rises to (3, -52); the 26-degree turn leans it so
    // the nib rests on the writing point.
    p.rotate(26);
    QPainterPath feather;
    feather.moveTo(0, 0);
    feather.cubicTo(5, -13, 10, -33, 3, -52);
    feather.cubicTo(-4, -38, -7, -16, 0, 0);
    QLinearGradient fg(QPointF(-8, 0), QPointF(12, 0));
    fg.setColorAt(0, QColor(250, 250, 255));
    fg.setColorAt(1, QColor(170, 190, 220));
    p.setPen(QPen(QColor(90, 100, 130), 0.9));
    p.setBrush(fg);
    p.drawPath(feather);
    p.setPen(QPen(QColor(120, 130, 160), 0.8));
    p.drawLine(QPointF(0, -2), QPointF(2.6, -47));
    p.setPen(QPen(QColor(40, 30, 20), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, 0), QPointF(0.8, -7));
    p.restore();
    p.end();
    return image;
}

QImage PieceWaveFrame(int frame, int frames) {
    QImage image = NewImage(130, 28);
    QPainter p;
    Begin(p, image);
    const int sets[5] = {1, 2, 1, 2, 1};
    for (int i = 0; i < 5; ++i) {
        // Each piece lags the previous one by 0.14 of a loop, so the wave runs left to right.
        // max(0, sin) keeps a piece resting for half its cycle and lifts it up to 5 pixels in the
        // other half; a resting piece's top is at 6, so its 20-pixel height ends at 26 within the
        // 28-pixel picture.
        const double phase = 2 * Pi * (double(frame) / frames - i * 0.14);
        const double lift = std::max(0.0, std::sin(phase)) * 5.0;
        p.drawImage(QRectF(6 + i * 24.5, 5 - lift + 1, 20, 20), PieceImage(sets[i], i + 2, 20));
    }
    p.end();
    return image;
}

QImage EnvelopeFrame(int frame, int frames) {
    QImage image = NewImage(35, 35);
    QPainter p;
    Begin(p, image);
    const double t = double(frame) / frames;
    // The letter rises only in the first half of the loop, up to 8 pixels; meanwhile the envelope
    // bobs by 1.5 at twice the loop rate and tilts by up to 6 degrees.
    const double open = std::max(0.0, std::sin(t * 2 * Pi));
    p.translate(17.5, 20 - 1.5 * std::sin(t * 4 * Pi));
    p.rotate(6 * std::sin(t * 2 * Pi));
    // Letter rising out of the envelope.
    p.setPen(QPen(QColor(120, 120, 140), 0.8));
    // The letter is drawn before the body, so the body covers its lower part.
    p.setBrush(Qt::white);
    p.drawRect(QRectF(-9, -5 - 8 * open, 18, 12));
    p.setPen(QPen(QColor(200, 60, 60), 1.0));
    for (int i = 0; i < 2; ++i)
        p.drawLine(QPointF(-6, -2 - 8 * open + i * 3), QPointF(6, -2 - 8 * open + i * 3));
    // Envelope body.
    QLinearGradient body(QPointF(0, -5), QPointF(0, 10));
    body.setColorAt(0, QColor(255, 230, 150));
    body.setColorAt(1, QColor(230, 170, 60));
    p.setPen(QPen(QColor(130, 80, 10), 1.0));
    p.setBrush(body);
    p.drawRect(QRectF(-13, -4, 26, 15));
    QPainterPath folds;
    folds.moveTo(-13, 11);
    folds.lineTo(0, 2);
    folds.lineTo(13, 11);
    p.setBrush(Qt::NoBrush);
    p.drawPath(folds);
    // Flap: closed when the letter is in.
    QPainterPath flap;
    flap.moveTo(-13, -4);
    // The flap tip is at 6 when open is 0 (pointing down over the body), at -4 when open is 0.5
    // (flat), and at -14 when open is 1 (folded up above the top edge).
    flap.lineTo(0, -4 + 10 * (1 - 2 * open));
    flap.lineTo(13, -4);
    flap.closeSubpath();
    p.setBrush(QColor(250, 200, 100));
    p.drawPath(flap);
    p.end();
    return image;
}

} // namespace

void MakeAnimations() {
    QList<QImage> man, woman;
    // Each list holds exactly as many frames as the count passed in, so t stays below 1 and every
    // animation loops without a repeated frame.
    for (int i = 0; i < 12; ++i) {
        man << Champion(true, i, 12);
        woman << Champion(false, i, 12);
    }
    SaveGif("Man", man, 9, MainMatte);
    SaveGif("Woman", woman, 9, MainMatte);
    const struct {
        const char* name;
        QColor color;
    } stars[3] = {{"StarR0", QColor(230, 40, 40)},
                  {"StarY0", QColor(250, 200, 20)},
                  {"StarG0", QColor(40, 190, 60)}};
    for (const auto& s : stars) {
        QList<QImage> frames;
        for (int i = 0; i < 12; ++i)
            frames << StarFrame(s.color, i, 12);
        SaveGif(s.name, frames, 8, TabMatte);
    }
    QList<QImage> globe;
    for (int i = 0; i < 24; ++i)
        globe << GlobeFrame(i, 24);
    SaveGif("GGlobusD", globe, 8, TabMatte);
    QList<QImage> quill;
    for (int i = 0; i < 18; ++i)
        quill << QuillFrame(i, 18);
    // Repeating the finished page three times keeps the completed writing on screen before the
    // loop restarts.
    quill << quill.back() << quill.back() << quill.back();
    SaveGif("NameAnim", quill, 10, DialogMatte);
    QList<QImage> wave;
    for (int i = 0; i < 14; ++i)
        wave << PieceWaveFrame(i, 14);
    SaveGif("AboutAnim1", wave, 7, PanelMatte);
    QList<QImage> envelope;
    for (int i = 0; i < 16; ++i)
        envelope << EnvelopeFrame(i, 16);
    SaveGif("AboutAnim2", envelope, 8, PanelMatte);
}

} // namespace art
