// Window backgrounds: the deep main background, the light dialog background and the club's.

#include "art.h"
#include "parts.h"

#include <cmath>

namespace art {

namespace {

// Dark radial background: a noisy gradient from inner to outer around centre, then soft light
// spots, a faint diamond lattice and a vignette.
QImage Deep(int w, int h, QPointF centre, QColor inner, QColor outer, QColor glow, int seed) {
    QImage image = NewImage(w, h);
    // Distance from centre to the farthest corner, used to normalise distances. For centre (350,
    // 235) in 700 by 420 it is about 421.6.
    const double reach =
        std::hypot(std::max(centre.x(), w - centre.x()), std::max(centre.y(), h - centre.y()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Vertical offsets are stretched by 1.15, so the gradient is a slightly flattened
            // ellipse. Cloud noise shifts the blend by up to 0.175 either way, and Smooth clamps
            // anything that falls outside 0 to 1.
            const double d = std::hypot(x - centre.x(), (y - centre.y()) * 1.15) / reach;
            const double clouds = Fbm(x * 0.006, y * 0.006, 5, seed);
            QColor c = Mix(inner, outer, Smooth(0.0, 1.0, d * 0.95 + (clouds - 0.5) * 0.35));
            // Dithering noise against banding in the JPEG.
            const double grain = (Hash(x, y, seed + 9) - 0.5) * 0.03;
            c = Shade(c, 1.0 + grain);
            image.setPixel(x, y, c.rgba());
        }
    QPainter p;
    Begin(p, image);
    // Soft lights far away.
    QImage bokeh = NewImage(w, h);
    {
        QPainter b;
        Begin(b, bokeh);
        b.setPen(Qt::NoPen);
        // Twenty-two spots at hashed positions with radii of 10 to 56 pixels. Each uses its own
        // hash row, so the layout is fixed by the seed.
        for (int i = 0; i < 22; ++i) {
            const double x = Hash(i, 1, seed) * w, y = Hash(i, 2, seed) * h;
            const double r = 10 + Hash(i, 3, seed) * 46;
            QRadialGradient g(QPointF(x, y), r);
            g.setColorAt(0, WithAlpha(glow, int(10 + Hash(i, 4, seed) * 20)));
            g.setColorAt(0.7, WithAlpha(glow, int(6 + Hash(i, 5, seed) * 10)));
            g.setColorAt(1, WithAlpha(glow, 0));
            b.setBrush(g);
            b.drawEllipse(QPointF(x, y), r, r);
        }
    }
    p.drawImage(0, 0, bokeh);
    // A fine diamond lattice, barely visible.
    p.setPen(QPen(QColor(255, 255, 255, 9), 1.0));
    // Lines run at plus and minus 45 degrees, 26 pixels apart. Starting at -h and ending at w+h
    // makes the diagonals cover the corners as well.
    for (int k = -h; k < w + h; k += 26) {
        p.drawLine(QPointF(k, 0), QPointF(k + h, h));
        p.drawLine(QPointF(k, 0), QPointF(k - h, h));
    }
    // Vignette.
    QRadialGradient v(centre, reach * 1.05);
    // Transparent out to 55 percent of the radius, then darkening towards the edges. The radius is
    // 1.05 times reach, so the corners stop just short of the full 120 alpha.
    v.setColorAt(0.55, QColor(0, 0, 0, 0));
    v.setColorAt(1.0, QColor(0, 0, 0, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(v);
    p.drawRect(image.rect());
    p.end();
    return image;
}

// Light background: a vertical blue gradient with cloudy noise, soft diagonal bright waves and a
// faint lattice.
QImage Light(int w, int h, int seed) {
    QImage image = NewImage(w, h);
    const QColor top(240, 246, 252), bottom(198, 218, 240);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by h - 1 gives 0 on the top row and 1 on the bottom row.
            const double t = double(y) / (h - 1);
            const double wave =
                std::sin((x * 0.9 + y * 0.45) * 0.022 + Fbm(x * 0.01, y * 0.01, 3, seed) * 3.0);
            const double clouds = Fbm(x * 0.012, y * 0.012, 4, seed + 1);
            QColor c = Mix(top, bottom, t * 0.85 + (clouds - 0.5) * 0.25);
            // Only wave crests above 0.55 lighten, by up to 22 percent towards white.
            c = Mix(c, QColor(255, 255, 255), 0.22 * Smooth(0.55, 1.0, wave));
            c = Shade(c, 1.0 + (Hash(x, y, seed + 3) - 0.5) * 0.02);
            image.setPixel(x, y, c.rgba());
        }
    QPainter p;
    Begin(p, image);
    p.setPen(QPen(QColor(60, 90, 140, 10), 1.0));
    for (int k = -h; k < w + h; k += 22) {
        p.drawLine(QPointF(k, 0), QPointF(k + h, h));
        p.drawLine(QPointF(k, 0), QPointF(k - h, h));
    }
    p.end();
    return image;
}

} // namespace

// Each background uses its own seed, so the two deep backgrounds do not share noise.
void MakeBackgrounds() {
    SaveJpeg("BG", Deep(700, 420, QPointF(350, 235), QColor(30, 72, 100), QColor(6, 16, 34),
                        QColor(140, 210, 255), 101));
    SaveJpeg("BGA", Light(480, 570, 102));
    SaveJpeg("BGAccount", Deep(750, 620, QPointF(375, 300), QColor(40, 64, 140), QColor(10, 14, 52),
                               QColor(170, 180, 255), 103));
}

} // namespace art
