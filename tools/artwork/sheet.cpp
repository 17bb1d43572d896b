// Contact sheet of every picture with its name, for review (not a resource).

#include "art.h"
#include "parts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

void Checker(QPainter& p, const QRect& r) {
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left(); x < r.right(); x += 8)
            p.fillRect(x, y, 8, 8, ((x - r.left()) / 8 + (y - r.top()) / 8) % 2 ? QColor(200, 200, 200)
                                                                                   : QColor(236, 236, 236));
    p.restore();
}

// Colour schemes as the button applies them (red, green, cyan, blue, yellow, magenta, orange).
QRgb Scheme(QRgb c, int scheme) {
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (scheme) {
    case 1: std::swap(r, g); break;
    case 2: { const int R = r; r = b; g = R; b = R; break; }
    case 3: std::swap(r, b); break;
    case 4: g = r; break;
    case 5: b = r; break;
    case 6:
        if (r > g && r > b) {
            b = int(std::nearbyint(b * 0.7));
            g = b + int(std::nearbyint(std::abs(r - b) * 0.4));
        }
        break;
    default: break;
    }
    return qRgba(r, g, b, qAlpha(c));
}

QImage SchemeImage(const QString& name, int scheme) {
    QImage img = LastPng(name).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, Scheme(img.pixel(x, y), scheme));
    return img;
}

// The button painted the way the game paints it.
void DrawSkinnedButton(QPainter& p, QPoint at, int w, int h, int scheme, bool lit,
                       const QString& caption, QColor captionColor) {
    const int s = h == 30 ? 16 : h == 45 ? 26 : 34;
    const QString prefix = h == 30 ? "R29" : h == 45 ? "R44" : "R59";
    p.save();
    p.translate(at);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(0, 0, SchemeImage(prefix + "_Left" + (lit ? "L" : ""), scheme));
    p.drawImage(w - s - 1, 0, SchemeImage(prefix + "_Right" + (lit ? "L" : ""), scheme));
    const int n = int(std::nearbyint((w - 2 * s) / 2.0));
    const QImage top = SchemeImage(lit ? "R29_TeloL1" : "R29_Telo1", scheme);
    const QImage bottom = SchemeImage(lit ? "R29_TeloL1" : prefix + "_Telo2", scheme);
    const int b = lit ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        p.drawImage(s + 2 * i, 0, top);
        p.drawImage(s + 2 * i, h - b - 1, bottom);
    }
    const auto rows = ButtonRowTable(h, lit);
    for (int y = 1; y <= h - b - 2; ++y) {
        const auto& c = rows[size_t(y - 1)];
        p.setPen(QColor::fromRgba(Scheme(qRgb(c[0], c[1], c[2]), scheme)));
        p.drawLine(s, y, w - s - 2, y);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(Comic(24));
    p.setPen(captionColor);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, caption);
    p.restore();
}

QImage Digits(const QString& strip, int digit) {
    return LastPng(strip).copy(12 * digit, 0, 12, 17);
}

// The main window as the game shows it, to judge the pieces together.
QImage MainWindowMockup(int pieceSet) {
    QImage bg = QImage(RepoPath("resources/jpeg/BG.jpg")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p;
    Begin(p, bg);
    // Board with a game in progress.
    QImage board = LastPng("Board");
    {
        QPainter b(&board);
        static const char* rows[8] = {"2..3.4..", ".5..2..6", "..6...3.", "4...5...",
                                      ".3..6.2.", "..2...5.", "6..4...3", ".2...3.4"};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                b.drawImage(21 + 40 * c, 21 + 40 * r, LastPng((r + c) % 2 ? "CellDark" : "CellLight"));
                const char ch = rows[r][c];
                if (ch != '.')
                    b.drawImage(25 + 40 * c, 25 + 40 * r,
                                LastPng(QString(pieceSet == 1 ? "Fi%1" : "Ni%1").arg(ch)));
            }
        // One piece shrunk, as in the pulse animation.
        b.drawImage(QRectF(21 + 40 * 2 + 4 + 10, 21 + 40 * 6 + 4 + 10, 12, 12),
                    LastPng(QString(pieceSet == 1 ? "Fi5" : "Ni5")));
    }
    p.drawImage(170, 50, board);
    // Counters.
    for (int side = 0; side < 2; ++side) {
        const QPoint at = side == 0 ? QPoint(22, 5) : QPoint(558, 5);
        p.drawImage(at, LastPng("Clock"));
        if (side == 0) {
            const int xs[5] = {16, 39, 54, 76, 91}, ds[5] = {0, 1, 2, 3, 4};
            for (int i = 0; i < 5; ++i)
                p.drawImage(at + QPoint(xs[i], 23), Digits("DigitsR", ds[i]));
            p.setRenderHint(QPainter::Antialiasing, false);
            for (QPoint d : {QPoint(33, 27), QPoint(33, 34), QPoint(70, 27), QPoint(70, 34)})
                p.fillRect(QRect(at + d, QSize(2, 2)), Qt::red);
            p.setRenderHint(QPainter::Antialiasing, true);
        } else {
            const int xs[6] = {16, 31, 46, 61, 76, 91}, ds[6] = {0, 0, 0, 1, 2, 5};
            for (int i = 0; i < 6; ++i)
                p.drawImage(at + QPoint(xs[i], 23), Digits("DigitsG", ds[i]));
        }
    }
    p.drawImage(178, 0, LastPng("CapENG"));
    const char* icons[6] = {"Earth48", "Android", "Stat48", "Account48", "GPlay48", "Help"};
    for (int i = 0; i < 6; ++i)
        p.drawImage(10 + 50 * (i % 3), 80 + 50 * (i / 3), LastPng(icons[i]));
    p.drawImage(10 + 24, 130, LastPng("LampG24"));
    const char* captions[4] = {"New Game", "Champions", "Options", "About"};
    for (int i = 0; i < 4; ++i)
        DrawSkinnedButton(p, QPoint(10, 185 + 45 * i), 150, 45, 0, i == 1, captions[i],
                          i == 1 ? QColor(0, 255, 0) : QColor(255, 255, 0));
    p.drawImage(540, 80, LastPng("Svitok2"));
    p.drawImage(540 + 33, 80 + 26, LastPng("N3"));
    p.drawImage(540 + 77, 80 + 26, LastPng("N7"));
    p.drawImage(540, 190, LastPng("Svitok3"));
    p.setFont(ComicBold(20));
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRect(540, 190 + 7 - 4, 150, 24), Qt::AlignHCenter | Qt::AlignTop, "Incognito");
    p.drawText(QRect(540, 190 + 23 - 4, 150, 24), Qt::AlignHCenter | Qt::AlignTop, "1250");
    p.end();
    return bg;
}

} // namespace

void MakeSheet(const QString& buildDir) {
    const int width = 1800, pad = 10, label = 16;
    struct Cell {
        const SheetEntry* entry;
        QRect box;
    };
    std::vector<Cell> cells;
    int x = pad, y = pad, rowH = 0;
    for (const SheetEntry& e : Sheet()) {
        if (e.kind == Kind::Wave)
            continue;
        const QImage& first = e.frames.front();
        const int frames = std::min<int>(int(e.frames.size()), 10);
        const int w = std::max(110, (first.width() + 4) * frames);
        const int h = first.height() + label;
        if (x + w > width - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        cells.push_back({&e, QRect(x, y, w, h)});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    QImage sheet = NewImage(width, y + rowH + pad + 30, QColor(250, 250, 250));
    QPainter p;
    Begin(p, sheet);
    p.setFont(Sans(12));
    for (const Cell& c : cells) {
        const QImage& first = c.entry->frames.front();
        int fx = c.box.left();
        for (int i = 0; i < std::min<int>(int(c.entry->frames.size()), 10); ++i) {
            const QRect r(fx, c.box.top(), first.width(), first.height());
            Checker(p, r);
            p.drawImage(r.topLeft(), c.entry->frames[i]);
            fx += first.width() + 4;
        }
        p.setPen(Qt::black);
        p.drawText(QPointF(c.box.left(), c.box.bottom() - 2),
                   QString("%1 %2x%3").arg(c.entry->name).arg(first.width()).arg(first.height()));
    }
    QStringList sounds;
    for (const SheetEntry& e : Sheet())
        if (e.kind == Kind::Wave)
            sounds << e.name;
    p.drawText(QPointF(pad, sheet.height() - 10), "Sounds: " + sounds.join(", "));
    p.end();
    sheet.save(buildDir + "/contact_sheet.png");
    MainWindowMockup(1).save(buildDir + "/mockup1.png");
    {
        QImage buttons = QImage(RepoPath("resources/jpeg/BGA.jpg")).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter b;
        Begin(b, buttons);
        for (int scheme = 0; scheme < 7; ++scheme)
            for (int lit = 0; lit < 2; ++lit) {
                DrawSkinnedButton(b, QPoint(10 + 230 * lit, 10 + 70 * scheme), 100, 30, scheme, lit, "Ok", Qt::yellow);
                DrawSkinnedButton(b, QPoint(115 + 230 * lit, 10 + 70 * scheme), 110, 45, scheme, lit, "Ok", Qt::cyan);
            }
        for (int lit = 0; lit < 2; ++lit)
            DrawSkinnedButton(b, QPoint(10 + 230 * lit, 500), 200, 60, 3, lit, "Send", Qt::cyan);
        b.end();
        buttons.save(buildDir + "/buttons.png");
    }
    MainWindowMockup(2).save(buildDir + "/mockup2.png");
}

} // namespace art
