// Side panel icons, lamps, faces, language pictures, title pictures and small glyphs.

#include "art.h"
#include "parts.h"

#include <cmath>

namespace art {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Copies the shape onto a blank image of the same size and adds an offset, blurred black shadow.
// The default puts the shadow 0.8 px right and 1.3 px down, so shapes need that much free margin
// on the right and bottom.
QImage WithShadow(const QImage& shape, QPointF offset = {0.8, 1.3}, int alpha = 120, int blur = 1) {
    QImage out = NewImage(shape.width(), shape.height());
    QPainter p;
    Begin(p, out);
    DrawShadowed(p, shape, QPointF(0, 0), offset, QColor(0, 0, 0, alpha), blur);
    p.end();
    return out;
}

// Round glossy badge with a rim.
void Disc(QPainter& p, QPointF c, double r, QColor base) {
    // Only the rim is drawn inside save/restore, so GlossyFill runs with the painter state the
    // caller passed in. The inner face is 2.2 px smaller, which leaves a rim that wide.
    p.save();
    p.setPen(Qt::NoPen);
    QLinearGradient rim(c - QPointF(r, r), c + QPointF(r, r));
    rim.setColorAt(0, QColor(255, 255, 255));
    rim.setColorAt(1, QColor(120, 130, 150));
    p.setBrush(rim);
    p.drawEllipse(c, r, r);
    QPainterPath inner;
    inner.addEllipse(c, r - 2.2, r - 2.2);
    p.restore();
    GlossyFill(p, inner, base, true);
}

// Appends 2·points vertices that alternate between the outer and inner radius, stepping by
// Pi/points. The -Pi/2 puts the first tip straight up, since y grows downward. With points = 4 the
// tips point up, right, down and left.
void Star(QPainterPath& path, QPointF c, double outer, double inner, int points, double rotation) {
    for (int i = 0; i < points * 2; ++i) {
        const double a = rotation + Pi * i / points - Pi / 2;
        const double r = i % 2 == 0 ? outer : inner;
        const QPointF pt = c + QPointF(std::cos(a) * r, std::sin(a) * r);
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
}

// Blends 2-D noise from the two integer z layers around z, each seeded by its layer index times
// 131. The blend uses the smoothstep weight 3f² - 2f³; for example z = 2.25 gives iz = 2, fz =
// 0.25 and sz = 0.15625. Because of floor, fz stays in [0, 1) even for negative z.
double Noise3(double x, double y, double z, int seed) {
    // Trilinear value noise from two 2-D layers.
    const int iz = int(std::floor(z));
    const double fz = z - iz, sz = fz * fz * (3 - 2 * fz);
    const double a = ValueNoise(x, y, seed + iz * 131), b = ValueNoise(x, y, seed + (iz + 1) * 131);
    return a + (b - a) * sz;
}

} // namespace

// A lit globe, turned by spin radians; shared with the globe animation.
QImage GlobeImage(int size, double spin) {
    // For each pixel, 3 x 3 subsamples are mapped to the unit disc and lifted onto the sphere.
    // Each is tilted about the x axis and turned into latitude and longitude, with spin added to
    // the longitude. Noise is sampled at the 3-D surface point rather than at (lon, lat), so there
    // is no seam where atan2 wraps around.
    QImage image = NewImage(size, size);
    // Leaves a 1 px margin around the disc.
    const double r = size / 2.0 - 1.0, cx = size / 2.0, cy = size / 2.0;
    constexpr int ss = 3;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sr = 0, sg = 0, sb = 0, sa = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    // Subsample centres fall at 1/6, 1/2 and 5/6 of each pixel.
                    const double px = (x + (i + 0.5) / ss - cx) / r;
                    const double py = (y + (j + 0.5) / ss - cy) / r;
                    const double d2 = px * px + py * py;
                    if (d2 > 1)
                        continue;
                    const double pz = std::sqrt(1 - d2);
                    // Tilted axis.
                    const double tilt = 0.35;
                    // Rotation by tilt about the x axis, which leans the poles.
                    const double qy = py * std::cos(tilt) - pz * std::sin(tilt);
                    const double qz = py * std::sin(tilt) + pz * std::cos(tilt);
                    const double lon = std::atan2(px, qz) + spin;
                    const double lat = std::asin(std::clamp(-qy, -1.0, 1.0));
                    const double ux = std::cos(lat) * std::cos(lon), uy = std::sin(lat),
                                 uz = std::cos(lat) * std::sin(lon);
                    // Four octaves: amplitude halves and frequency grows 2.1 times per octave.
                    // Dividing by norm (0.9375) brings the sum back to the scale of one noise
                    // sample.
                    double n = 0, amp = 0.5, f = 1.7, norm = 0;
                    for (int o = 0; o < 4; ++o) {
                        n += amp * Noise3(ux * f + 5, uy * f + 9, uz * f + 3, 400 + o);
                        norm += amp;
                        amp *= 0.5;
                        f *= 2.1;
                    }
                    n /= norm;
                    // Land needs n above 0.53 and |lat| below 1.3 rad, and ice starts at 1.36. The
                    // band in between is always ocean. Deeper ocean darkens as n falls: n = 0.4
                    // mixes 0.39 of the way to the dark blue.
                    const bool land = n > 0.53 && std::abs(lat) < 1.3;
                    const bool ice = std::abs(lat) > 1.36;
                    QColor c =
                        ice ? QColor(236, 244, 250)
                        : land
                            ? Mix(QColor(84, 176, 64), QColor(196, 176, 104), Smooth(0.64, 0.78, n))
                            : Mix(QColor(50, 136, 226), QColor(26, 76, 170), (0.53 - n) * 3);
                    // Light from the top left, with a specular spot and a blue rim.
                    const double lambert = std::max(0.0, -0.45 * px - 0.55 * py + 0.7 * pz);
                    // The brightness factor runs from 0.45 to 1.15 and is capped at 1, so light
                    // only darkens and never overexposes.
                    double shade = 0.45 + 0.7 * lambert;
                    c = Shade(c, std::min(1.0, shade));
                    // The highlight uses its own direction with a sharp exponent of 28, so it is a
                    // small spot. It is weaker on land (0.3) than on water (0.7).
                    const double spec =
                        std::pow(std::max(0.0, -0.35 * px - 0.45 * py + 0.82 * pz), 28);
                    c = Mix(c, Qt::white, spec * (land ? 0.3 : 0.7));
                    // The blue rim only appears in the outer quarter of the disc radius.
                    c = Mix(c, QColor(150, 210, 255), Smooth(0.75, 1.0, std::sqrt(d2)) * 0.55);
                    sr += c.red();
                    sg += c.green();
                    sb += c.blue();
                    sa += 1;
                }
            // Colour is averaged over the covered subsamples only, and alpha is the covered
            // fraction: 6 of 9 gives 170. Pixels with no covered subsample are left as NewImage
            // made them.
            if (sa > 0) {
                const double a = sa / (ss * ss);
                image.setPixel(x, y,
                               qPremultiply(qRgba(int(sr / sa), int(sg / sa), int(sb / sa),
                                                  int(std::lround(a * 255)))));
            }
        }
    return image;
}

namespace {

QImage Earth48() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    // The 39 px globe placed at (1, 3) has its centre at (20.5, 22.5), which is where the ring is
    // centred below.
    p.drawImage(QRectF(1, 3, 39, 39), GlobeImage(39, 0.6));
    // A thin orbit ring in gold. Globe and ring keep clear of the picture's right edge, where
    // the World Top Ten title begins.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 214, 90, 230), 1.6));
    p.save();
    p.translate(20.5, 22.5);
    p.rotate(-22);
    QPainterPath front;
    // Qt arc angles run counter-clockwise from three o'clock, so starting at 180 and sweeping 180
    // gives only the lower half of the ellipse. The ring therefore seems to pass in front of the
    // globe.
    front.arcMoveTo(QRectF(-19.5, -7.5, 39, 15), 180);
    front.arcTo(QRectF(-19.5, -7.5, 39, 15), 180, 180);
    p.drawPath(front);
    p.restore();
    p.end();
    return WithShadow(shape);
}

QImage Phone() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    QPainterPath body;
    body.addRoundedRect(QRectF(12, 2, 24, 43), 5, 5);
    QLinearGradient g(QPointF(12, 0), QPointF(36, 0));
    g.setColorAt(0, QColor(70, 76, 88));
    g.setColorAt(0.5, QColor(40, 44, 54));
    g.setColorAt(1, QColor(20, 22, 28));
    p.setPen(QPen(QColor(10, 10, 14), 1));
    p.setBrush(g);
    p.drawPath(body);
    QLinearGradient screen(QPointF(0, 7), QPointF(0, 38));
    screen.setColorAt(0, QColor(90, 200, 120));
    screen.setColorAt(1, QColor(30, 120, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(14.5, 7, 19, 31));
    // App tiles on the screen.
    const QColor tiles[4] = {{255, 210, 80}, {255, 110, 90}, {120, 220, 255}, {240, 240, 250}};
    for (int i = 0; i < 6; ++i) {
        p.setBrush(tiles[i % 4]);
        // Tiles form two rows of three, 5.6 px apart in x and 6.5 px in y; i = 4 sits at (22.1,
        // 16.5). Colours cycle through four entries, so the last two tiles repeat the first two
        // colours.
        p.drawRoundedRect(QRectF(16.5 + (i % 3) * 5.6, 10 + (i / 3) * 6.5, 4, 4), 1, 1);
    }
    p.setBrush(QColor(255, 255, 255, 60));
    QPainterPath glare;
    glare.moveTo(14.5, 7);
    glare.lineTo(33.5, 7);
    glare.lineTo(14.5, 30);
    glare.closeSubpath();
    p.drawPath(glare);
    p.setBrush(QColor(150, 156, 170));
    p.drawEllipse(QPointF(24, 41.5), 1.8, 1.8);
    p.setBrush(QColor(20, 20, 24));
    p.drawRoundedRect(QRectF(21, 4, 6, 1.3), 0.6, 0.6);
    p.end();
    return WithShadow(shape);
}

QImage Desktop() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    // Stand.
    QLinearGradient stand(QPointF(0, 34), QPointF(0, 45));
    stand.setColorAt(0, QColor(150, 156, 168));
    stand.setColorAt(1, QColor(90, 96, 110));
    p.setPen(QPen(QColor(50, 54, 64), 0.8));
    p.setBrush(stand);
    QPainterPath neck;
    neck.moveTo(20, 34);
    neck.lineTo(28, 34);
    neck.lineTo(30, 42);
    neck.lineTo(18, 42);
    neck.closeSubpath();
    // The stand is drawn before the monitor, whose body reaches down to y 36 and so covers the top
    // of the neck.
    p.drawPath(neck);
    p.drawRoundedRect(QRectF(12, 41.5, 24, 4), 2, 2);
    // Monitor.
    p.setBrush(QColor(44, 48, 58));
    p.setPen(QPen(QColor(16, 18, 22), 1));
    p.drawRoundedRect(QRectF(2, 5, 44, 31), 3, 3);
    QLinearGradient screen(QPointF(0, 8), QPointF(0, 33));
    screen.setColorAt(0, QColor(70, 170, 240));
    screen.setColorAt(1, QColor(20, 80, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(screen);
    p.drawRect(QRectF(5, 8, 38, 25));
    // Two windows on the screen.
    for (int i = 0; i < 2; ++i) {
        // The second window is shifted 13 right and 6 down, so it overlaps the first.
        const QRectF w(9 + i * 13, 12 + i * 6, 18, 12);
        p.setBrush(QColor(240, 244, 250));
        p.drawRect(w);
        p.setBrush(i == 0 ? QColor(255, 170, 60) : QColor(90, 200, 110));
        p.drawRect(QRectF(w.left(), w.top(), w.width(), 2.5));
    }
    p.setBrush(QColor(255, 255, 255, 45));
    QPainterPath glare;
    glare.moveTo(5, 8);
    glare.lineTo(30, 8);
    glare.lineTo(5, 26);
    glare.closeSubpath();
    p.drawPath(glare);
    p.end();
    return WithShadow(shape);
}

QImage StoreBag() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    // Handles.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(214, 130, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    // Arc angles are in sixteenths of a degree; this is the upper half of a circle spanning y
    // 4..22. Drawing it before the bag lets the bag hide everything below the bag's top edge at y
    // 14.
    p.drawArc(QRectF(15, 4, 18, 18), 0, 180 * 16);
    QPainterPath bag;
    bag.moveTo(8, 14);
    bag.lineTo(40, 14);
    bag.lineTo(43, 44);
    bag.quadTo(43, 46, 41, 46);
    bag.lineTo(7, 46);
    bag.quadTo(5, 46, 5, 44);
    bag.closeSubpath();
    GlossyFill(p, bag, QColor(242, 140, 28), false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 40, 0));
    p.drawEllipse(QPointF(16, 18), 1.6, 1.6);
    p.drawEllipse(QPointF(32, 18), 1.6, 1.6);
    // Download arrow.
    QPainterPath arrow;
    arrow.moveTo(21, 22);
    arrow.lineTo(27, 22);
    arrow.lineTo(27, 31);
    arrow.lineTo(32, 31);
    arrow.lineTo(24, 40);
    arrow.lineTo(16, 31);
    arrow.lineTo(21, 31);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(120, 56, 0), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.end();
    return WithShadow(shape);
}

QImage Help() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    // Radius 21.5 around 23.5 spans 2..45, which leaves room on the right and bottom for the
    // shadow.
    Disc(p, QPointF(23.5, 23.5), 21.5, QColor(40, 110, 220));
    DrawNumeral(p, "?", QRectF(4, 3, 39, 40), Qt::white, QColor(10, 40, 110), 32, 1.4);
    p.end();
    return WithShadow(shape);
}

QImage Attention() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    QPainterPath tri;
    tri.moveTo(24, 3);
    tri.quadTo(26, 3, 27.5, 5.5);
    tri.lineTo(45, 39);
    tri.quadTo(46.5, 43, 42, 43.5);
    tri.lineTo(6, 43.5);
    tri.quadTo(1.5, 43, 3, 39);
    tri.lineTo(20.5, 5.5);
    tri.quadTo(22, 3, 24, 3);
    GlossyFill(p, tri, QColor(250, 196, 20), false);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 70, 0), 1.4));
    p.drawPath(tri);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 26, 6));
    QPainterPath bar;
    bar.moveTo(21.3, 15);
    // The exclamation bar tapers from 5.4 px wide at y 15 to 2.8 px at y 31, above the dot at
    // 36.5.
    bar.lineTo(26.7, 15);
    bar.lineTo(25.4, 31);
    bar.lineTo(22.6, 31);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(24, 36.5), 2.8, 2.8);
    p.end();
    return WithShadow(shape);
}

QImage Statistics() {
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    // Plate.
    p.setPen(QPen(QColor(60, 70, 90), 1));
    QLinearGradient plate(QPointF(0, 3), QPointF(0, 45));
    plate.setColorAt(0, QColor(250, 252, 255));
    plate.setColorAt(1, QColor(200, 212, 230));
    p.setBrush(plate);
    p.drawRoundedRect(QRectF(2.5, 3.5, 43, 41), 5, 5);
    p.setPen(QPen(QColor(160, 172, 196), 0.8));
    for (int y = 14; y <= 38; y += 8)
        p.drawLine(QPointF(6, y), QPointF(42, y));
    const QColor colors[4] = {{230, 60, 50}, {250, 170, 30}, {60, 170, 80}, {50, 110, 220}};
    const double heights[4] = {12, 19, 15, 27};
    for (int i = 0; i < 4; ++i) {
        QPainterPath bar;
        // Every bar ends at y 40, and the bars are spaced 8.6 apart; the fourth starts at x 33.8
        // and rises to y 13.
        bar.addRoundedRect(QRectF(8 + i * 8.6, 40 - heights[i], 6.4, heights[i]), 1.2, 1.2);
        GlossyFill(p, bar, colors[i], false);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 40, 60), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath trend;
    trend.moveTo(9, 26);
    trend.lineTo(19, 19);
    trend.lineTo(27, 23);
    trend.lineTo(40, 9);
    p.drawPath(trend);
    p.end();
    return WithShadow(shape);
}

QImage Account() {
    // A member card; the status lamp sits on its top right corner.
    QImage shape = NewImage(48, 48);
    QPainter p;
    Begin(p, shape);
    QPainterPath card;
    card.addRoundedRect(QRectF(1.5, 13.5, 44, 32), 4, 4);
    GlossyFill(p, card, QColor(52, 96, 196), false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(5, 18, 17, 23), 2.5, 2.5);
    // Person.
    p.setBrush(QColor(70, 90, 130));
    p.drawEllipse(QPointF(13.5, 25), 4, 4.3);
    QPainterPath torso;
    torso.moveTo(6.5, 40);
    // The cubic bulges upward between the shoulders, and closeSubpath joins them along y 40, which
    // gives a domed torso.
    torso.cubicTo(6.5, 32, 20.5, 32, 20.5, 40);
    torso.closeSubpath();
    p.drawPath(torso);
    // Text lines.
    p.setBrush(QColor(220, 232, 255));
    p.drawRoundedRect(QRectF(25, 24, 17, 2.6), 1, 1);
    p.drawRoundedRect(QRectF(25, 30, 14, 2.6), 1, 1);
    p.drawRoundedRect(QRectF(25, 36, 16, 2.6), 1, 1);
    p.end();
    return WithShadow(shape);
}

QImage Lamp(QColor color) {
    QImage shape = NewImage(24, 24);
    QPainter p;
    Begin(p, shape);
    const QPointF c(11.5, 11.5);
    // Bezel.
    QLinearGradient bezel(QPointF(1, 1), QPointF(22, 22));
    bezel.setColorAt(0, QColor(250, 250, 250));
    bezel.setColorAt(1, QColor(90, 96, 110));
    p.setPen(QPen(QColor(40, 44, 52), 0.8));
    p.setBrush(bezel);
    p.drawEllipse(c, 10.5, 10.5);
    // The gradient centre is shifted up and left and runs from a lighter colour (Shade 1.7) to a
    // darker edge (0.45), which makes the glass look domed and lit from the top left.
    QRadialGradient glass(c + QPointF(-2.5, -3), 10);
    glass.setColorAt(0, Shade(color, 1.7));
    glass.setColorAt(0.45, color);
    glass.setColorAt(1, Shade(color, 0.45));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawEllipse(c, 8.2, 8.2);
    QLinearGradient gloss(QPointF(0, 4), QPointF(0, 12));
    gloss.setColorAt(0, QColor(255, 255, 255, 200));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    p.drawEllipse(QRectF(6.2, 4.2, 10.6, 6.8));
    p.end();
    return WithShadow(shape, {0.6, 1.0}, 110, 1);
}

QImage Face(bool male) {
    QImage image = NewImage(16, 16);
    QPainter p;
    Begin(p, image);
    const QColor skin(250, 206, 166), hair = male ? QColor(110, 66, 30) : QColor(196, 86, 40);
    p.setPen(Qt::NoPen);
    // The long hair is painted first so the face and shoulders drawn next cover its middle.
    if (!male) {
        // Long hair behind the face.
        p.setBrush(Shade(hair, 0.85));
        QPainterPath back;
        back.addRoundedRect(QRectF(2.2, 2.5, 11.6, 12.5), 5, 5);
        p.drawPath(back);
    }
    // Shoulders.
    p.setBrush(male ? QColor(40, 100, 200) : QColor(220, 60, 140));
    p.drawEllipse(QRectF(2, 12.2, 12, 7));
    p.setBrush(skin);
    p.setPen(QPen(QColor(150, 96, 60), 0.7));
    p.drawEllipse(QRectF(3.6, 3.2, 8.8, 9.6));
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    QPainterPath top;
    if (male) {
        top.moveTo(3.4, 7.5);
        // The hair is a cap over the head, closed by a lower curve that forms the fringe line.
        top.cubicTo(3.0, 1.5, 13.0, 1.5, 12.6, 7.5);
        top.cubicTo(11, 5.2, 6, 5.8, 3.4, 7.5);
    } else {
        top.moveTo(3.2, 8.5);
        top.cubicTo(2.6, 1.2, 13.4, 1.2, 12.8, 8.5);
        top.cubicTo(11.5, 5.0, 7.5, 4.5, 5.5, 5.6);
        top.cubicTo(4.6, 6.5, 3.8, 7.5, 3.2, 8.5);
    }
    p.drawPath(top);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(6.4, 8.3), 0.75, 0.85);
    p.drawEllipse(QPointF(9.6, 8.3), 0.75, 0.85);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(170, 60, 50), 0.75, Qt::SolidLine, Qt::RoundCap));
    // A 140 degree arc starting at 200 degrees is the lower part of the ellipse, a smile.
    p.drawArc(QRectF(6.3, 8.6, 3.4, 2.4), 200 * 16, 140 * 16);
    p.end();
    return image;
}

QImage Refresh() {
    QImage shape = NewImage(24, 24);
    QPainter p;
    Begin(p, shape);
    const QPointF c(11.5, 12.5);
    const double r = 7.2;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // A ring of 270 degrees, counter-clockwise from the lower right, ending in an arrow head.
    const double a0 = -60, span = 255;
    QPainterPath arc;
    arc.arcMoveTo(ring, a0);
    arc.arcTo(ring, a0, span);
    QPainterPathStroker stroker;
    stroker.setWidth(3.6);
    stroker.setCapStyle(Qt::FlatCap);
    // The 3.6 px stroke turns the arc into an area, so it can be merged with the head and outlined
    // as one shape. simplified() removes the overlap where they meet.
    QPainterPath body = stroker.createStroke(arc);
    // The head sits at angle -60 + 255 = 195 degrees, near (4.55, 14.36). tangent is the direction
    // of travel along the arc, here about (0.26, 0.97), pointing down. So the tip lands near (6.0,
    // 19.8), and the base spreads 5.2 px along the radius each way.
    const double end = (a0 + span) * Pi / 180;
    const QPointF at = c + QPointF(std::cos(end) * r, -std::sin(end) * r);
    const QPointF tangent(-std::sin(end), -std::cos(end));
    const QPointF normal(std::cos(end), -std::sin(end));
    QPainterPath head;
    head.moveTo(at + normal * 5.2 - tangent * 0.6);
    head.lineTo(at + tangent * 5.6);
    head.lineTo(at - normal * 5.2 - tangent * 0.6);
    head.closeSubpath();
    const QPainterPath arrow = body.united(head).simplified();
    QLinearGradient fill(QPointF(0, 3), QPointF(0, 21));
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(176, 230, 255));
    p.setPen(QPen(QColor(10, 40, 90), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(arrow);
    p.end();
    return WithShadow(shape, {0.6, 1.0}, 140, 1);
}

// Flag cloth waving on a pole.
QImage WavingFlag(const QImage& cloth) {
    const int w = 130, h = 110;
    QImage out = NewImage(w, h);
    const double x0 = 13, y0 = 13;
    const double cw = cloth.width(), ch = cloth.height();
    QImage flag = NewImage(w, h);
    const QImage src = cloth.convertToFormat(QImage::Format_ARGB32);
    constexpr int ss = 3;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            double light = 0;
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const double u = x + (i + 0.5) / ss - x0;
                    if (u < 0 || u >= cw)
                        continue;
                    const double k = u / cw;
                    const double wave = std::sin(k * 2.2 * Pi - 0.4) * 5.0 * k;
                    const double droop = k * k * 4.0;
                    const double v = y + (j + 0.5) / ss - y0 - wave - droop;
                    const double scale = 1.0 - 0.06 * k; // the free end narrows a little
                    const double vv = (v - ch * (1 - scale) / 2) / scale;
                    if (vv < 0 || vv >= ch)
                        continue;
                    const QRgb c = src.pixel(int(u), int(vv));
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                    a += 1;
                    // The cosine shares the wave's phase, so it follows the sign of the wave's
                    // slope, weighted by k. Positive values mix toward white by 0.28·l; negative
                    // values darken by 0.45·l.
                    light += std::cos(k * 2.2 * Pi - 0.4) * k;
                }
            if (a == 0)
                continue;
            const double cover = a / (ss * ss);
            const double l = light / a;
            QColor c(int(r / a), int(g / a), int(b / a));
            c = l > 0 ? Mix(c, Qt::white, l * 0.28) : Shade(c, 1.0 + l * 0.45);
            c.setAlphaF(float(cover));
            flag.setPixel(x, y, qPremultiply(c.rgba()));
        }
    QPainter p;
    Begin(p, out);
    DrawShadowed(p, flag, QPointF(0, 0), QPointF(2, 3), QColor(0, 0, 40, 90), 2);
    // Pole with a golden knob.
    QLinearGradient pole(QPointF(9, 0), QPointF(14, 0));
    pole.setColorAt(0, QColor(120, 70, 30));
    pole.setColorAt(0.4, QColor(210, 150, 90));
    pole.setColorAt(1, QColor(90, 50, 20));
    p.setPen(QPen(QColor(60, 30, 10), 0.8));
    p.setBrush(pole);
    // The pole (x 9..14) is drawn after the cloth, so it covers the cloth's attached edge at x 13.
    p.drawRoundedRect(QRectF(9, 8, 5, 100), 2, 2);
    QRadialGradient knob(QPointF(10.3, 5.2), 5);
    knob.setColorAt(0, QColor(255, 246, 200));
    knob.setColorAt(0.5, QColor(230, 180, 60));
    knob.setColorAt(1, QColor(130, 86, 10));
    p.setBrush(knob);
    p.drawEllipse(QPointF(11.5, 6.5), 4.5, 4.5);
    p.end();
    return out;
}

QImage UnionCloth() {
    const int w = 110, h = 70;
    QImage c = NewImage(w, h, QColor(1, 40, 120));
    QPainter p;
    Begin(p, c);
    const QColor red(200, 16, 46);
    // On the 70 px height t is about 2.33, so the white saltire is about 14 px wide, the red cross
    // 14 px and its white border 23 px.
    const double t = h / 30.0; // stripe unit of a 60 x 30 flag
    p.setPen(QPen(Qt::white, 6 * t));
    p.drawLine(QPointF(0, 0), QPointF(w, h));
    p.drawLine(QPointF(w, 0), QPointF(0, h));
    // Red diagonals, counterchanged.
    p.save();
    // Each red diagonal is clipped to one quarter and shifted by t off the centre line, to
    // opposite sides in opposite quarters, which produces the counterchange.
    p.setClipRect(QRectF(0, 0, w / 2.0, h / 2.0));
    p.setPen(QPen(red, 2 * t));
    p.drawLine(QPointF(0, 0 + t), QPointF(w / 2.0, h / 2.0 + t));
    p.restore();
    p.save();
    p.setClipRect(QRectF(w / 2.0, h / 2.0, w / 2.0, h / 2.0));
    p.setPen(QPen(red, 2 * t));
    p.drawLine(QPointF(w / 2.0, h / 2.0 - t), QPointF(w, h - t));
    p.restore();
    p.save();
    p.setClipRect(QRectF(w / 2.0, 0, w / 2.0, h / 2.0));
    p.setPen(QPen(red, 2 * t));
    p.drawLine(QPointF(w / 2.0 - 0, h / 2.0 + t), QPointF(w, 0 + t));
    p.restore();
    p.save();
    p.setClipRect(QRectF(0, h / 2.0, w / 2.0, h / 2.0));
    p.setPen(QPen(red, 2 * t));
    p.drawLine(QPointF(0, h - t), QPointF(w / 2.0, h / 2.0 - t));
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(w / 2.0 - 5 * t, 0, 10 * t, h));
    p.drawRect(QRectF(0, h / 2.0 - 5 * t, w, 10 * t));
    p.setBrush(red);
    p.drawRect(QRectF(w / 2.0 - 3 * t, 0, 6 * t, h));
    p.drawRect(QRectF(0, h / 2.0 - 3 * t, w, 6 * t));
    p.end();
    return c;
}

QImage TricolourCloth() {
    const int w = 110, h = 70;
    QImage c = NewImage(w, h);
    QPainter p(&c);
    // Each band reaches 0.5 px past its h/3 boundary (about 23.33), so no background shows where
    // the fractional edges meet.
    p.fillRect(QRectF(0, 0, w, h / 3.0 + 0.5), QColor(255, 255, 255));
    p.fillRect(QRectF(0, h / 3.0, w, h / 3.0 + 0.5), QColor(0, 57, 166));
    p.fillRect(QRectF(0, 2 * h / 3.0, w, h / 3.0 + 0.5), QColor(213, 43, 30));
    p.end();
    return c;
}

// The product name as a golden title.
QImage Caption(const QString& title) {
    const int w = 344, h = 50;
    QImage shape = NewImage(w, h);
    QPainter p;
    Begin(p, shape);
    // One face for both languages, with Cyrillic letters (the comic face has none).
    QFont font = SansBold(44);
    font.setItalic(true);
    font.setLetterSpacing(QFont::PercentageSpacing, 104);
    QPainterPath path = CenteredText(title, font, QPointF(w / 2.0, h / 2.0 + 1));
    QLinearGradient gold(QPointF(0, 6), QPointF(0, 44));
    gold.setColorAt(0.0, QColor(255, 250, 210));
    gold.setColorAt(0.42, QColor(255, 206, 64));
    gold.setColorAt(0.55, QColor(226, 150, 20));
    gold.setColorAt(1.0, QColor(255, 196, 70));
    // The 4 px outline is drawn before the gold fill, so only its outer 2 px show around the
    // letters.
    p.setPen(QPen(QColor(70, 30, 0), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(path);
    p.setClipPath(path);
    p.setPen(QPen(QColor(255, 255, 230, 150), 1.0));
    p.setBrush(Qt::NoBrush);
    // As with the numerals, the shifted outline clipped to the letters leaves a light line along
    // their upper and left edges.
    p.drawPath(path.translated(0.8, 1.2));
    p.setClipping(false);
    // Sparkles at the ends of the word.
    const QRectF box = path.boundingRect();
    for (const QPointF& s :
         {QPointF(box.left() - 10, box.top() + 6), QPointF(box.right() + 9, box.bottom() - 8)}) {
        QPainterPath star;
        Star(star, s, 6.5, 1.6, 4, 0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 246, 190));
        p.drawPath(star);
    }
    p.end();
    return WithShadow(shape, {1.5, 2.0}, 150, 2);
}

QImage Trophy(double scale) {
    // The drawing is laid out in an 80-unit square, and the painter is scaled so the whole cup
    // fits the image: scale 0.5 gives a 40 x 40 picture.
    QImage shape = NewImage(int(80 * scale), int(80 * scale));
    QPainter p;
    Begin(p, shape);
    p.scale(scale, scale);
    QLinearGradient gold(QPointF(14, 0), QPointF(66, 0));
    gold.setColorAt(0.0, QColor(150, 96, 10));
    gold.setColorAt(0.3, QColor(255, 236, 150));
    gold.setColorAt(0.55, QColor(240, 180, 40));
    gold.setColorAt(1.0, QColor(140, 86, 6));
    const QPen edge(QColor(90, 54, 0), 1.2);
    // Handles.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 140, 30), 4.2));
    // Start 90 with sweep 180 gives the left half of the left handle's ellipse. Start -90 with
    // sweep 180 gives the right half of the right one, so each handle bulges outward. The bowl,
    // drawn afterwards, covers their inner ends.
    p.drawArc(QRectF(7, 12, 18, 22), 90 * 16, 180 * 16);
    p.drawArc(QRectF(55, 12, 18, 22), -90 * 16, 180 * 16);
    QPainterPath bowl;
    bowl.moveTo(16, 8);
    bowl.lineTo(64, 8);
    bowl.cubicTo(64, 34, 54, 46, 40, 48);
    bowl.cubicTo(26, 46, 16, 34, 16, 8);
    p.setPen(edge);
    p.setBrush(gold);
    p.drawPath(bowl);
    p.drawRect(QRectF(36, 48, 8, 10));
    QPainterPath base;
    base.addRoundedRect(QRectF(24, 58, 32, 6), 2, 2);
    base.addRoundedRect(QRectF(20, 64, 40, 9), 2, 2);
    p.setBrush(QColor(96, 50, 20));
    p.drawPath(base);
    p.setBrush(QColor(240, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(30, 66.5, 20, 3.5));
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QRectF(22, 12, 8, 22));
    QPainterPath star;
    Star(star, QPointF(40, 24), 8, 3.4, 5, 0);
    p.setBrush(QColor(255, 250, 220));
    p.setPen(QPen(QColor(150, 96, 10), 0.8));
    p.drawPath(star);
    p.end();
    return shape;
}

QImage AboutPicture() {
    QImage shape = NewImage(170, 210);
    QPainter p;
    Begin(p, shape);
    // A small board with pieces under the champion's cup.
    const QImage light = LastPng("CellLight"), dark = LastPng("CellDark");
    // The frame is 132 px, and the 4 x 4 board of 30 px cells starts at 25, so there are 6 px of
    // wood on each side.
    const QRectF boardRect(19, 76, 132, 132);
    QPainterPath frame;
    frame.addRoundedRect(boardRect, 6, 6);
    const WoodStyle wood{{74, 38, 16}, {150, 86, 42}, 1.0, 77};
    QImage tex = NewImage(170, 210);
    for (int y = 0; y < 210; ++y)
        for (int x = 0; x < 170; ++x)
            tex.setPixel(x, y, WoodAt(x, y, false, wood).rgba());
    p.setPen(QPen(QColor(30, 14, 4), 1));
    p.setBrush(QBrush(tex));
    p.drawPath(frame);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawImage(QRectF(25 + 30 * c, 82 + 30 * r, 30, 30), (r + c) % 2 ? dark : light);
    // Each '.' leaves a cell empty and each digit is passed as the piece's value. The first
    // PieceImage argument alternates between 1 and 2 in reading order over the eight pieces.
    const char* layout[4] = {"2.5.", ".3.6", "4..2", ".6.3"};
    int placed = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (layout[r][c] != '.')
                p.drawImage(QRectF(28 + 30 * c, 85 + 30 * r, 24, 24),
                            PieceImage(placed++ % 2 + 1, layout[r][c] - '0', 24));
    // The 80 px cup at x 45 is centred on the 170 px picture, since 45 + 40 = 85.
    p.drawImage(QPointF(45, 0), Trophy(1.0));
    p.end();
    return WithShadow(shape, {2, 3}, 110, 2);
}

QImage GFree() {
    QImage image(10, 10, QImage::Format_ARGB32);
    // A 10 x 10 picture in which every pixel has alpha 0.
    image.fill(qRgba(255, 255, 255, 0));
    return image;
}

} // namespace

QImage TrophyImage(double scale) {
    // Gives code outside this file access to Trophy, which sits in the anonymous namespace.
    return Trophy(scale);
}

// The faces and GFree are saved without a drop shadow; every other picture here gets one through
// WithShadow or DrawShadowed.
void MakeIcons() {
    SavePng("Earth48", Earth48());
    SavePng("Android", Phone());
    SavePng("Windows", Desktop());
    SavePng("GPlay48", StoreBag());
    SavePng("Help", Help());
    SavePng("Account48", Account());
    SavePng("Stat48", Statistics());
    SavePng("Attention48", Attention());
    SavePng("LampR24", Lamp(QColor(230, 30, 30)));
    SavePng("LampY24", Lamp(QColor(250, 200, 20)));
    SavePng("LampG24", Lamp(QColor(40, 200, 60)));
    SavePng("FaceMan16", Face(true));
    SavePng("FaceWoman16", Face(false));
    SavePng("Refresh24", Refresh());
    SavePng("FlagEng", WavingFlag(UnionCloth()));
    SavePng("FlagRus", WavingFlag(TricolourCloth()));
    SavePng("CapENG", Caption("Zentiro"));
    SavePng("CapRUS", Caption(QString::fromUtf8("Зентиро")));
    SavePng("AboutPic", AboutPicture());
    SavePng("GFree", GFree());
}

} // namespace art
