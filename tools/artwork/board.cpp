// Board frame, cells, the two piece sets, intro sprites, the emblem and application icons.

#include "art.h"
#include "parts.h"

#include <cmath>

namespace art {

namespace {

struct PieceStyle {
    QColor base;
    QColor numeral;
    QColor outline;
};

// set 1 selects the tile colours and any other value the gem colours. number must be 2 to 6, which
// maps to array indices 0 to 4.
PieceStyle StyleOf(int set, int number) {
    static const PieceStyle tiles[5] = {
        {{212, 38, 38}, Qt::white, {86, 8, 8}},         // 2 red
        {{30, 146, 58}, Qt::white, {8, 60, 20}},        // 3 green
        {{34, 88, 212}, Qt::white, {10, 28, 92}},       // 4 blue
        {{242, 186, 28}, {74, 38, 0}, {255, 246, 200}}, // 5 gold
        {{134, 52, 194}, Qt::white, {52, 12, 86}},      // 6 purple
    };
    static const PieceStyle gems[5] = {
        {{16, 164, 186}, Qt::white, {4, 64, 76}},  // 2 teal
        {{214, 46, 146}, Qt::white, {90, 6, 58}},  // 3 magenta
        {{240, 118, 18}, Qt::white, {104, 42, 0}}, // 4 orange
        {{120, 190, 34}, Qt::white, {34, 74, 4}},  // 5 lime
        {{72, 80, 96}, Qt::white, {16, 18, 26}},   // 6 graphite
    };
    return set == 1 ? tiles[number - 2] : gems[number - 2];
}

// Tile body on a 32 by 32 design grid, which PieceImage scales to the requested size: a rounded
// glossy square with a light inner bevel.
void DrawTileShape(QPainter& p, const PieceStyle& s) {
    // Designed on a 32 x 32 grid.
    QPainterPath body;
    body.addRoundedRect(QRectF(1.5, 1.0, 28.5, 28.5), 6.5, 6.5);
    GlossyFill(p, body, s.base, false);
    // Inner bevel line.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(WithAlpha(Shade(s.base, 1.7), 110), 1.0));
    p.drawRoundedRect(QRectF(2.7, 2.2, 26.1, 26.1), 5.3, 5.3);
    p.restore();
}

// Gem: an outer disc with a diagonal gradient forms the rim, and a slightly darker glossy inner
// disc sits inside it. The dark outline is drawn last, on top of both.
void DrawGemShape(QPainter& p, const PieceStyle& s) {
    const QPointF c(15.75, 15.25);
    QPainterPath outer;
    outer.addEllipse(c, 14.4, 14.4);
    // Rim: lit from the top left.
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

} // namespace

QColor PieceColor(int set, int number) {
    return StyleOf(set, number).base;
}

// Renders one piece at size pixels: the shape and numeral drawn on the 32-unit grid, then
// composited with a drop shadow.
QImage PieceImage(int set, int number, int size) {
    const PieceStyle s = StyleOf(set, number);
    QImage shape = NewImage(size, size);
    {
        QPainter p;
        Begin(p, shape);
        // Scaling the painter lets all the shape and numeral coordinates stay in the 32-unit
        // design grid.
        p.scale(size / 32.0, size / 32.0);
        if (set == 1)
            DrawTileShape(p, s);
        else
            DrawGemShape(p, s);
        // The numeral box matches the tile body, or the bounds of the gem's outer disc, so the
        // digit is centred on the piece.
        const QRectF box = set == 1 ? QRectF(1.5, 1.0, 28.5, 28.5) : QRectF(1.35, 0.85, 28.8, 28.8);
        DrawNumeral(p, QString::number(number), box, s.numeral, s.outline, 25.0, 1.5);
        p.end();
    }
    QImage out = NewImage(size, size);
    QPainter p;
    Begin(p, out);
    // At size 32 the shadow offset is (1, about 1.45) and the blur is 1. The blur never drops
    // below 1 for small sizes. Anything past the size by size image is cut off.
    DrawShadowed(p, shape, QPointF(0, 0), QPointF(size / 32.0, size / 22.0), QColor(0, 0, 0, 130),
                 std::max(1, size / 28));
    p.end();
    return out;
}

// Logo art at any size, designed on a 64-unit grid.
QImage EmblemImage(int size) {
    // Four tiles of the first set in a tilted square, the game in one glance.
    QImage shape = NewImage(size, size);
    QPainter p;
    Begin(p, shape);
    const double k = size / 64.0;
    p.translate(size / 2.0, size / 2.0);
    p.rotate(-8);
    const int numbers[4] = {2, 3, 4, 6};
    // Cell and gap scale with size, so the arrangement looks the same at every icon size.
    const double cell = 25.0 * k, gap = 1.5 * k;
    for (int i = 0; i < 4; ++i) {
        const double x = (i % 2 == 0 ? -cell - gap / 2 : gap / 2);
        const double y = (i / 2 == 0 ? -cell - gap / 2 : gap / 2);
        // Slot 3 is taken from the gem set and the others from the tile set. Each piece is
        // rendered 10 percent larger than its cell and nudged up and left by 2 percent of a cell,
        // so the pieces slightly overlap the gap.
        const QImage tile = PieceImage(i == 3 ? 2 : 1, numbers[i], int(std::lround(cell * 1.1)));
        p.drawImage(QRectF(x - cell * 0.02, y - cell * 0.02, cell * 1.1, cell * 1.1), tile);
    }
    p.end();
    return shape;
}

namespace {

// Makes the light and dark 40 by 40 board cells from wood texture with an inlaid edge.
void MakeCells() {
    const WoodStyle lightWood{{214, 182, 128}, {246, 226, 184}, 0.55, 21};
    const WoodStyle darkWood{{128, 78, 40}, {178, 118, 66}, 0.55, 23};
    for (int which = 0; which < 2; ++which) {
        const WoodStyle& style = which == 0 ? lightWood : darkWood;
        QImage cell = NewImage(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // The dark cell samples the texture 17 rows lower, so the two cells show different
                // grain.
                QColor c = WoodAt(x + 3.0, y * 1.0 + which * 17, false, style);
                // Inlaid square: lit top-left edge, shaded bottom-right edge.
                if (x == 0 || y == 0)
                    c = Shade(c, 1.12);
                else if (x == 39 || y == 39)
                    c = Shade(c, 0.84);
                cell.setPixel(x, y, c.rgba());
            }
        // Saved through SavePng, so MakeBoardFrame can read them back with LastPng.
        SavePng(which == 0 ? "CellLight" : "CellDark", cell);
    }
}

// Moulding profile across a frame bar, 0 at the outer edge, 1 at the grid.
double Profile(double t) {
    if (t < 0.18)
        return std::sqrt(std::max(0.0, 1 - std::pow((0.18 - t) / 0.18, 2))) * 1.0;
    if (t < 0.58)
        return 1.0;
    if (t < 0.66)
        return 1.0 - (t - 0.58) / 0.08 * 0.35;
    if (t < 0.82)
        return 0.65;
    return 0.65 * (1 - std::pow((t - 0.82) / 0.18, 1.5));
}

// Board picture: a shaded wooden moulding frame around an 8 by 8 cell grid, with mitre lines and
// brass corner studs.
void MakeBoardFrame() {
    const int size = 361, inner0 = 21, inner1 = 340; // grid spans 21..340
    const WoodStyle wood{{74, 38, 16}, {150, 86, 42}, 1.0, 5};
    QImage board = NewImage(size, size, QColor(40, 22, 10));
    const double lx = -0.55, ly = -0.65, lz = 0.9;
    const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Strict comparisons keep rows and columns 21 and 340 out of the grid fill. Those
            // pixels get frame shading and are then covered by the lip rectangle and the cells.
            const bool inGrid = x > inner0 && x < inner1 && y > inner0 && y < inner1;
            if (inGrid) {
                board.setPixel(x, y, qRgb(52, 30, 14));
                continue;
            }
            // Which bar: the nearest outer edge, mitred at the corners.
            const double dl = x, dr = size - 1 - x, dt = y, db = size - 1 - y;
            double d = dl;
            int bar = 0; // 0 left, 1 right, 2 top, 3 bottom
            // Picks the nearest outer edge, with ties going to left, then right, then top, then
            // bottom. Pixels where two distances are equal mark the diagonal mitre.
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
            // Bar widths are 21.5 for left and top and 20.5 for right and bottom, because the grid
            // spans 21 to 340 in a 361-pixel square.
            const double width = (bar == 0 || bar == 2) ? inner0 + 0.5 : size - 1 - inner1 + 0.5;
            const double t = std::clamp((d + 0.5) / width, 0.0, 1.0);
            const double eps = 0.01;
            // Central difference of the profile, scaled by 6 / width, gives how steeply the
            // moulding surface tilts at this point.
            const double slope =
                (Profile(std::min(1.0, t + eps)) - Profile(std::max(0.0, t - eps))) / (2 * eps) /
                width * 6.0;
            double dirx = 0, diry = 0; // direction of growing t
            if (bar == 0)
                dirx = 1;
            else if (bar == 1)
                dirx = -1;
            else if (bar == 2)
                diry = 1;
            else
                diry = -1;
            // Tilts the surface normal against the direction in which t grows, so rising slopes
            // face the outer edge and falling slopes face the grid.
            const double nx = -slope * dirx, ny = -slope * diry, nz = 1.0;
            const double nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            // Lambert term against a light from the top left and towards the viewer. On a flat
            // part it is 0.9 / 1.239, about 0.726, giving a light of about 0.967.
            const double lambert = (nx * lx + ny * ly + nz * lz) / (nl * ll);
            const bool vertical = bar <= 1;
            // Right and bottom bars sample the texture 400 units away, so opposite bars do not
            // repeat the same grain.
            QColor c = WoodAt(x + (bar == 1 ? 400 : 0), y + (bar == 3 ? 400 : 0), vertical, wood);
            double light = 0.35 + 0.85 * lambert;
            // Shade is capped at 1, so only darkening happens here. Brightness above 1 is shown as
            // the warm tint below instead, at up to 35 percent.
            c = Shade(c, std::clamp(light, 0.2, 1.0));
            if (light > 1.0)
                c = Mix(c, QColor(255, 226, 180), std::min(0.35, (light - 1.0) * 0.9));
            // Brass inlay line on the flat of the moulding.
            if (t > 0.69 && t < 0.76)
                c = Mix(c, QColor(226, 184, 96), 0.75 * Smooth(0.0, 1.0, lambert));
            board.setPixel(x, y, c.rgba());
        }
    QPainter p;
    Begin(p, board);
    // Mitre joints.
    p.setPen(QPen(QColor(30, 14, 4, 120), 1.0));
    p.drawLine(QPointF(0.5, 0.5), QPointF(inner0 + 0.5, inner0 + 0.5));
    p.drawLine(QPointF(size - 0.5, 0.5), QPointF(inner1 + 0.5, inner0 + 0.5));
    p.drawLine(QPointF(0.5, size - 0.5), QPointF(inner0 + 0.5, inner1 + 0.5));
    p.drawLine(QPointF(size - 0.5, size - 0.5), QPointF(inner1 + 0.5, inner1 + 0.5));
    // Outer dark edge and the dark lip around the grid.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(26, 12, 4), 1.0));
    p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setPen(QPen(QColor(30, 14, 4), 1.0));
    p.drawRect(QRectF(inner0 - 0.5, inner0 - 0.5, inner1 - inner0 + 2, inner1 - inner0 + 2));
    // The empty board: the game draws its cells over this same pattern.
    p.setRenderHint(QPainter::Antialiasing, false);
    // 8 cells of 40 pixels starting at 21 fill exactly 21 to 340. Cells alternate on (c + r)
    // parity, with the top-left cell light.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            p.drawImage(inner0 + 40 * c, inner0 + 40 * r,
                        LastPng((c + r) % 2 ? "CellDark" : "CellLight"));
    p.setRenderHint(QPainter::Antialiasing, true);
    // Brass studs in the corners.
    for (const QPointF& c : {QPointF(10.5, 10.5), QPointF(size - 10.5, 10.5),
                             QPointF(10.5, size - 10.5), QPointF(size - 10.5, size - 10.5)}) {
        // The gradient centre is moved up and to the left, so each stud catches the same top-left
        // light as the frame.
        QRadialGradient g(c + QPointF(-1.2, -1.2), 4.5);
        g.setColorAt(0, QColor(255, 240, 190));
        g.setColorAt(0.5, QColor(206, 160, 70));
        g.setColorAt(1, QColor(110, 74, 20));
        p.setPen(QPen(QColor(50, 28, 6, 200), 0.8));
        p.setBrush(g);
        p.drawEllipse(c, 3.6, 3.6);
    }
    p.end();
    SavePng("Board", board);
}

void MakePieces() {
    for (int n = 2; n <= 6; ++n) {
        // Fi names hold set 1, the tiles, and Ni names hold set 2, the gems, each at 32 pixels.
        SavePng(QString("Fi%1").arg(n), PieceImage(1, n, 32));
        SavePng(QString("Ni%1").arg(n), PieceImage(2, n, 32));
    }
}

void MakeSprites() {
    // Five 34-pixel slots with a 1-pixel margin hold the pieces 2 to 6, alternating between the
    // tile and gem sets.
    QImage strip = NewImage(170, 34);
    QPainter p;
    Begin(p, strip);
    const int sets[5] = {1, 2, 1, 2, 1};
    const int numbers[5] = {2, 3, 4, 5, 6};
    for (int i = 0; i < 5; ++i)
        p.drawImage(QPointF(34 * i + 1, 1), PieceImage(sets[i], numbers[i], 32));
    p.end();
    SavePng("Sprites", strip);
}

void MakeEmblems() {
    // Logo and Icon48 go on the sheet, while the icon files are written with SavePngFile and are
    // not listed there.
    SavePng("Logo", EmblemImage(64));
    SavePng("Icon48", EmblemImage(48));
    for (int size : {16, 32, 48, 64, 128, 256})
        SavePngFile(QString("resources/icons/zentiro-%1.png").arg(size), EmblemImage(size));
}

} // namespace

void MakeBoard() {
    MakeCells(); // before the frame, which shows them
    MakeBoardFrame();
    MakePieces();
    MakeSprites();
    MakeEmblems();
}

} // namespace art
