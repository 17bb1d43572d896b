// Contact sheet of every picture with its name, for review (not a resource).

#include "art.h"
#include "parts.h"

#include <QFontMetrics>

#include <algorithm>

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
    MainWindowMockup(2).save(buildDir + "/mockup2.png");
}

} // namespace art
