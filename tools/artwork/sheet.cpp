// Contact sheet of every picture with its name, for review (not a resource).

#include "art.h"
#include "parts.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Draws 8-pixel grey tiles behind a frame so that transparent pixels show. The clip keeps the last
// partial tiles inside r. A tile's shade comes from its tile column plus tile row: the tile at
// offset (8,0) gives 1+0=1, which is odd, so it is the darker grey. save/restore drops the clip
// again for the caller.
void Checker(QPainter& p, const QRect& r) {
    p.save();
    p.setClipRect(r);
    for (int y = r.top(); y < r.bottom(); y += 8)
        for (int x = r.left(); x < r.right(); x += 8)
            p.fillRect(x, y, 8, 8,
                       ((x - r.left()) / 8 + (y - r.top()) / 8) % 2 ? QColor(200, 200, 200)
                                                                    : QColor(236, 236, 236));
    p.restore();
}

// Colour schemes as the button applies them (red, green, cyan, blue, yellow, magenta, orange).
QRgb Scheme(QRgb c, int scheme) {
    // Maps one pixel to a colour scheme by moving channels; alpha is kept. Scheme 0 and unknown
    // schemes leave the pixel unchanged. Scheme 1 swaps red and green, 3 swaps red and blue, 4
    // copies red into green and 5 copies red into blue.
    int r = qRed(c), g = qGreen(c), b = qBlue(c);
    switch (scheme) {
    case 1:
        std::swap(r, g);
        break;
    // Red must be saved because r is overwritten before g and b read it. For example, (200,40,60)
    // becomes (60,200,200).
    case 2: {
        const int R = r;
        r = b;
        g = R;
        b = R;
        break;
    }
    case 3:
        std::swap(r, b);
        break;
    case 4:
        g = r;
        break;
    case 5:
        b = r;
        break;
    // Only pixels whose red is strictly largest are changed. For example, (200,40,40) gives
    // b=round(28.0)=28 and g=28+round(0.4*172)=97, so the result is (200,97,28). Pixels that are
    // not red-dominant stay as they are.
    case 6:
        if (r > g && r > b) {
            b = int(std::nearbyint(b * 0.7));
            g = b + int(std::nearbyint(std::abs(r - b) * 0.4));
        }
        break;
    default:
        break;
    }
    return qRgba(r, g, b, qAlpha(c));
}

// The image is converted to non-premultiplied ARGB32 first, so Scheme moves straight colour values
// and not values already scaled by alpha.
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
    // The end cap width and the piece prefix depend on the height. 30 gives 16/R29 and 45 gives
    // 26/R44. Any other height, such as 60, falls through to 34/R59.
    const int s = h == 30 ? 16 : h == 45 ? 26 : 34;
    const QString prefix = h == 30 ? "R29" : h == 45 ? "R44" : "R59";
    p.save();
    p.translate(at);
    // Antialiasing is off so that slices and 1-pixel row lines land on whole pixels. It is turned
    // back on only for the caption.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawImage(0, 0, SchemeImage(prefix + "_Left" + (lit ? "L" : ""), scheme));
    // The right cap starts at w-s-1, so the body lies between x=s and the right cap.
    p.drawImage(w - s - 1, 0, SchemeImage(prefix + "_Right" + (lit ? "L" : ""), scheme));
    // This is the number of 2-pixel body slices between the caps. For w=150 and h=45, s=26 and
    // n=round(98/2)=49, so the slices cover x 26..123.
    const int n = int(std::nearbyint((w - 2 * s) / 2.0));
    // The top slice is always the R29 piece, whatever the height. A lit button also uses that same
    // lit piece for its bottom edge.
    const QImage top = SchemeImage(lit ? "R29_TeloL1" : "R29_Telo1", scheme);
    const QImage bottom = SchemeImage(lit ? "R29_TeloL1" : prefix + "_Telo2", scheme);
    // The bottom edge is 2 rows high when normal and 1 row high when lit. The bottom slice and the
    // last filled row both depend on it.
    const int b = lit ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        p.drawImage(s + 2 * i, 0, top);
        p.drawImage(s + 2 * i, h - b - 1, bottom);
    }
    // Rows y=1..h-b-2 read rows[y-1], so the table needs h-4 entries normally or h-3 when lit. For
    // h=45 not lit, that is y 1..41 and 41 entries.
    const auto rows = ButtonRowTable(h, lit);
    for (int y = 1; y <= h - b - 2; ++y) {
        const auto& c = rows[size_t(y - 1)];
        // Each body row goes through the same Scheme as the slices, so the filled body matches the
        // recoloured caps.
        p.setPen(QColor::fromRgba(Scheme(qRgb(c[0], c[1], c[2]), scheme)));
        p.drawLine(s, y, w - s - 2, y);
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(Comic(24));
    p.setPen(captionColor);
    p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, caption);
    p.restore();
}

// This is declared here because MainWindowMockup uses Movie before its definition below.
QImage Movie(const QString& name, int frame);

// The strip holds glyphs 12 pixels wide and 17 high side by side. For example, digit 3 is cut from
// x 36..47.
QImage Digits(const QString& strip, int digit) {
    return LastPng(strip).copy(12 * digit, 0, 12, 17);
}

// The main window as the game shows it, to judge the pieces together.
QImage MainWindowMockup(int pieceSet) {
    // The background is converted to a premultiplied format before the painter draws on it.
    QImage bg = QImage(RepoPath("resources/jpeg/BG.jpg"))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p;
    Begin(p, bg);
    // Board with a game in progress.
    QImage board = LastPng("Board");
    {
        QPainter b(&board);
        // Each string is one board row. A digit is the piece number and '.' is an empty cell.
        // Cells are 40 pixels apart from a 21-pixel margin, and pieces sit 4 pixels inside their
        // cell.
        static const char* rows[8] = {"2..3.4..", ".5..2..6", "..6...3.", "4...5...",
                                      ".3..6.2.", "..2...5.", "6..4...3", ".2...3.4"};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                b.drawImage(21 + 40 * c, 21 + 40 * r,
                            LastPng((r + c) % 2 ? "CellDark" : "CellLight"));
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
        // The left clock gets red digits 0..4 with dot pairs between the groups. The right clock
        // gets green digits 000125.
        const QPoint at = side == 0 ? QPoint(22, 5) : QPoint(558, 5);
        p.drawImage(at, LastPng("Clock"));
        if (side == 0) {
            const int xs[5] = {16, 39, 54, 76, 91}, ds[5] = {0, 1, 2, 3, 4};
            for (int i = 0; i < 5; ++i)
                p.drawImage(at + QPoint(xs[i], 23), Digits("DigitsR", ds[i]));
            p.setRenderHint(QPainter::Antialiasing, false);
            // Four 2x2 squares are drawn with antialiasing off so they stay sharp. They form two
            // vertical pairs, at x 33 and x 70.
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
    // The icons form a grid of 3 columns with a 50-pixel pitch. For example, i=4 lands at
    // (60,130).
    for (int i = 0; i < 6; ++i)
        p.drawImage(10 + 50 * (i % 3), 80 + 50 * (i / 3), LastPng(icons[i]));
    p.drawImage(10 + 24, 130, LastPng("LampG24"));
    const char* captions[4] = {"New Game", "Champions", "Options", "About"};
    // Four buttons are stacked 45 pixels apart. Only the second one is lit, and it gets a green
    // caption instead of yellow.
    for (int i = 0; i < 4; ++i)
        DrawSkinnedButton(p, QPoint(10, 185 + 45 * i), 150, 45, 0, i == 1, captions[i],
                          i == 1 ? QColor(0, 255, 0) : QColor(255, 255, 0));
    p.drawImage(540, 80, LastPng("Svitok2"));
    p.drawImage(540 + 33, 80 + 26, LastPng("N3"));
    p.drawImage(540 + 77, 80 + 26, LastPng("N7"));
    p.drawImage(540, 190, LastPng("Svitok3"));
    // Each piece set shows a different figure, at its own position, using frame 2 of its
    // animation.
    if (pieceSet == 1)
        p.drawImage(555, 246, Movie("Man", 2));
    else
        p.drawImage(545, 260, Movie("Woman", 2));
    p.setFont(ComicBold(20));
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRect(540, 190 + 7 - 4, 150, 24), Qt::AlignHCenter | Qt::AlignTop, "Incognito");
    p.drawText(QRect(540, 190 + 23 - 4, 150, 24), Qt::AlignHCenter | Qt::AlignTop, "1250");
    p.end();
    return bg;
}

// The panel is painted in layers: a grey fill, then a white double outline, then black lines over
// the bottom and right edges that give the raised look. A black inner frame inset by 5 pixels
// comes last.
void RaisedPanel(QPainter& p, int x1, int y1, int x2, int y2) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(192, 192, 192));
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
    p.drawRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2);
    p.setPen(Qt::black);
    p.drawLine(x1 + 1, y2, x2, y2);
    p.drawLine(x2, y1, x2, y2);
    p.drawRect(x1 + 5, y1 + 5, x2 - x1 - 10, y2 - y1 - 10);
    p.restore();
}

// Finds the first GIF entry with the given name. The frame index wraps, so frame 7 of a 5-frame
// movie is frame 2. A null image is returned when no entry matches.
QImage Movie(const QString& name, int frame) {
    for (const SheetEntry& e : Sheet())
        if (e.name == name && e.kind == Kind::Gif)
            return e.frames[frame % e.frames.size()];
    return {};
}

QImage Jpeg(const QString& name) {
    return QImage(RepoPath("resources/jpeg/" + name + ".jpg"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A half-brightness copy is drawn 1 pixel down and right first, and the text goes on top. For
// Qt::yellow the shadow is (127,127,0).
void Shadowed(QPainter& p, const QString& text, QRectF box, QColor color,
              int flags = Qt::AlignHCenter | Qt::AlignTop) {
    p.setPen(QColor(color.red() / 2, color.green() / 2, color.blue() / 2));
    p.drawText(box.translated(1, 1), flags, text);
    p.setPen(color);
    p.drawText(box, flags, text);
}

// The intro screen is built as two nested raised panels on black, with texts, two logos, five
// sprites and a coloured title.
QImage IntroMockup() {
    QImage image = NewImage(700, 420, Qt::black);
    QPainter p;
    Begin(p, image);
    RaisedPanel(p, 90, 60, 610, 360);
    RaisedPanel(p, 150, 120, 550, 300);
    p.setFont(Comic(24));
    p.setPen(Qt::red);
    p.drawText(QRect(90, 200 - 6, 520, 30), Qt::AlignHCenter, "9 May, 2020");
    p.setPen(Qt::blue);
    p.drawText(QRect(90, 225 - 6, 520, 30), Qt::AlignHCenter, "A puzzle of numbered pieces");
    p.setPen(QColor(0, 100, 100));
    p.drawText(QRect(90, 265 - 6, 520, 30), Qt::AlignHCenter, "V 2.2");
    p.drawImage(180, 190, LastPng("Logo"));
    p.drawImage(455, 190, LastPng("Logo"));
    const QImage sprites = LastPng("Sprites");
    // Sprite i is cut from x=34*i of the strip. Each one is laid on a grey square so its
    // transparent parts match the panel.
    const QPoint at[5] = {{107, 76}, {377, 76}, {560, 166}, {425, 310}, {127, 310}};
    for (int i = 0; i < 5; ++i) {
        p.fillRect(QRect(at[i], QSize(34, 34)), QColor(192, 192, 192));
        p.drawImage(at[i], sprites.copy(34 * i, 0, 34, 34));
    }
    const QColor colors[7] = {QColor(128, 0, 0),   Qt::blue, Qt::yellow,
                              QColor(0, 128, 0),   Qt::red,  QColor(0, 0, 128),
                              QColor(255, 128, 64)};
    p.setFont(SansBold(64));
    const QString title = "ZENTIRO";
    // There are seven colours for seven letters, and each letter is drawn 44 pixels right of the
    // one before.
    for (int i = 0; i < title.size(); ++i) {
        p.setPen(colors[i]);
        p.drawText(QPointF(200 + 44 * i, 130 + 56), title.mid(i, 1));
    }
    p.end();
    return image;
}

QImage ChampionsMockup() {
    QImage image = Jpeg("BGA").copy(0, 0, 460, 400);
    QPainter p;
    Begin(p, image);
    p.drawImage(5, 5, LastPng("SvitokBg"));
    p.setFont(ComicBold(40));
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(5, 5 + 50 - 8, 450, 50), Qt::AlignHCenter, "Champions");
    p.setFont(Comic(30));
    const char* names[10] = {"Anna", "Incognito", "Boris", "Mila", "Sam",
                             "Olga", "Ivan",      "Kate",  "Petr", "Zoe"};
    // The ten rows are 20 pixels apart. The scores fall from 1380 at rank 1 to 300 at rank 10.
    for (int i = 1; i <= 10; ++i) {
        const int y = 5 + 65 + 20 * i - 8;
        Shadowed(p, QString("%1.").arg(i), QRectF(5 + 80, y, 40, 34), Qt::blue,
                 Qt::AlignLeft | Qt::AlignTop);
        Shadowed(p, names[i - 1], QRectF(5 + 120, y, 200, 34), Qt::blue,
                 Qt::AlignLeft | Qt::AlignTop);
        Shadowed(p, QString::number(1500 - 120 * i), QRectF(5 + 270, y, 100, 34), Qt::blue,
                 Qt::AlignRight | Qt::AlignTop);
    }
    DrawSkinnedButton(p, QPoint(45, 350), 370, 45, 3, false, "Ok", Qt::cyan);
    p.end();
    return image;
}

QImage TopTenMockup() {
    QImage image = Jpeg("BGA").copy(0, 0, 460, 400);
    QPainter p;
    Begin(p, image);
    // Everything below is shifted 5 pixels right, so the coordinates are relative to the scroll.
    p.translate(5, 0);
    p.drawImage(0, 0, LastPng("SvitokBg"));
    p.setFont(ComicBold(34));
    Shadowed(p, "WORLD TOP TEN", QRectF(0, 50 - 8, 450, 44), Qt::blue);
    p.drawImage(70, 40, LastPng("Earth48"));
    p.drawImage(QRectF(73, 274, 32, 32), LastPng("Windows"));
    p.drawImage(QRectF(345, 274, 32, 32), LastPng("Android"));
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(71, 272, 36, 36), 3.5, 3.5);
    p.setFont(Comic(13));
    const QImage europe = LastPng("ILEuro");
    for (int k = 1; k <= 10; ++k) {
        const int y = 70 + 18 * k;
        p.setPen(Qt::blue);
        p.drawText(QPointF(68, y + 12), QString("%1.").arg(k));
        // The flag is cut from the strip at tile k*4 mod 49, 14 pixels each. For example, k=10
        // gives tile 40, at x 560.
        p.drawImage(93, y + 2, europe.copy(14 * (k * 4 % 49), 0, 14, 12));
        // Ranks 3, 6 and 9 get the woman face; the other ranks get the man face.
        p.drawImage(113, y, LastPng(k % 3 ? "FaceMan16" : "FaceWoman16"));
        p.drawText(QPointF(133, y + 12), QString("Player%1").arg(k));
        p.drawText(QPointF(240, y + 12), "Moscow");
        p.drawText(QRectF(300, y, 80, 16), Qt::AlignRight, QString::number(2000 - 150 * k));
    }
    p.setFont(ComicBold(13));
    p.setPen(QColor(128, 0, 128));
    p.drawText(QRectF(0, 278, 450, 20), Qt::AlignHCenter, "All games: 1234");
    p.end();
    return image;
}

QImage AboutMockup() {
    QImage image = Jpeg("BGA").copy(0, 0, 436, 395);
    QPainter p;
    Begin(p, image);
    p.drawImage(64, 5, LastPng("Icon48"));
    p.drawImage(QRectF(180, 10, 250, 38), LastPng("CapENG"));
    p.setFont(ComicBold(16));
    p.setPen(Qt::blue);
    p.drawText(QRectF(5, 60, 170, 20), Qt::AlignHCenter, "V 2.2");
    p.setPen(Qt::red);
    p.drawText(QRectF(5, 75, 170, 20), Qt::AlignHCenter, "9 May, 2020");
    p.drawImage(5, 108, LastPng("AboutPic"));
    p.drawImage(60, 323, LastPng("Logo"));
    p.fillRect(QRect(180, 200, 251, 126), QColor(210, 240, 240));
    p.drawImage(180 + 60, 200 + 5, Movie("AboutAnim1", 3));
    p.drawImage(180 + 56, 200 + 78, Movie("AboutAnim2", 4));
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRectF(180, 235, 251, 20), Qt::AlignHCenter, "Official site:");
    p.setPen(QColor(128, 0, 0));
    p.drawText(QRectF(280, 281, 111, 20), Qt::AlignHCenter, "E-Mail:");
    DrawSkinnedButton(p, QPoint(180, 340), 250, 45, 3, false, "Ok", Qt::cyan);
    p.end();
    return image;
}

// The vertical gradient keeps red at 100 and blue at 255. Green rises from 100 on the top row to
// 255 on the bottom row (for h=452, y=451 gives 100+155). h must be at least 2, or the division is
// by zero.
QImage Gradient(int w, int h) {
    QImage image = NewImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(100, 100 + 155 * y / (h - 1), 255));
    return image;
}

QImage AccountMockup() {
    QImage image = Jpeg("BGAccount").copy(0, 0, 730, 610);
    QPainter p;
    Begin(p, image);
    p.drawImage(5, 5, LastPng("Account48"));
    p.drawImage(5 + 24, 5, LastPng("LampY24"));
    p.setFont(ComicBold(40));
    p.setPen(Qt::yellow);
    p.drawText(QRectF(58, 5, 605, 48), Qt::AlignHCenter, "CLUB \"ORVANTA\"");
    // Later coordinates are relative to the inner panel at (9,84).
    p.translate(5 + 4, 60 + 24);
    p.drawImage(0, 0, Gradient(702, 452));
    p.setFont(ComicBold(36));
    Shadowed(p, "Your account information", QRectF(10, 10 - 6, 682, 44), Qt::yellow);
    p.drawImage(180, 360, LastPng("RamkaAc"));
    p.drawImage(194, 365, Movie("StarY0", 2));
    p.setFont(ComicBold(20));
    p.setPen(Qt::black);
    p.drawText(QPointF(275, 392), "Play global rating");
    p.drawImage(30, 400, LastPng("Windows"));
    p.drawImage(622, 400, LastPng("Android"));
    p.setPen(QPen(Qt::red, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(28, 398, 52, 52), 3.5, 3.5);
    p.drawRoundedRect(QRectF(620, 398, 52, 52), 3.5, 3.5);
    p.drawImage(10, 89, LastPng("LampG24"));
    p.end();
    return image;
}

QImage ZarnsAndProfileMockup() {
    // Two 702x452 panels are stacked with a 10-pixel gap. The second is reached by translating by
    // 462.
    QImage image = NewImage(702, 452 * 2 + 10, Qt::white);
    QPainter p;
    Begin(p, image);
    p.drawImage(0, 0, Gradient(702, 452));
    p.drawImage(20, 20, LastPng("GZarns128"));
    p.drawImage(287, 5, LastPng("GZarnsT128"));
    p.setFont(ComicBold(40));
    Shadowed(p, "125", QRectF(287, 35 + 4 - 8, 128, 60), Qt::yellow);
    p.drawImage(630, 365, Movie("GGlobusD", 5));
    for (int i = 1; i <= 4; ++i) {
        QLinearGradient g(QPointF(0, 45 * i), QPointF(0, 45 * i + 45));
        g.setColorAt(0, i % 2 ? QColor(255, 255, 100) : QColor(255, 100, 100));
        g.setColorAt(1, Qt::white);
        p.fillRect(QRectF(485, 45 * i, 210, 45), g);
    }
    // A narrow button with no caption, with the refresh icon centred over it.
    DrawSkinnedButton(p, QPoint(200, 40), 54, 45, 0, false, "", Qt::yellow);
    p.drawImage(200 + 15, 40 + 11, LastPng("Refresh24"));
    p.translate(0, 462);
    p.drawImage(0, 0, Gradient(702, 452));
    p.drawImage(30, 50, LastPng("GAcNoF"));
    p.drawImage(10, 30, LastPng("GAcFrame"));
    const char* icons[14] = {"GAcName1",      "GAcName2",    "GAcAbout",    "GAcTelephone",
                             "GAcEMail",      "GAcWebSite",  "GAcSkype",    "GAcOK",
                             "GAcVK",         "GAcTelegram", "GAcFaceBook", "GAcTwitter",
                             "GAcInstagramm", "GAcYouTube"};
    p.setFont(Comic(22));
    for (int i = 1; i <= 14; ++i) {
        QLinearGradient g(QPointF(0, 31 * i - 21), QPointF(0, 31 * i + 10));
        g.setColorAt(0, i % 2 ? QColor(255, 255, 100) : QColor(255, 100, 100));
        g.setColorAt(1, Qt::white);
        p.fillRect(QRectF(260, 31 * i - 21, 440, 31), g);
        p.drawImage(QRectF(265, 31 * i - 19, 27, 27), LastPng(icons[i - 1]));
        p.setPen(Qt::red);
        // Adding 3 to the pointer skips the first three characters, so "GAcName1" is captioned
        // "Name1".
        p.drawText(QPointF(300, 31 * i + 3), icons[i - 1] + 3);
    }
    p.end();
    return image;
}

} // namespace

// Lays out every non-sound entry in rows up to 1800 pixels wide, draws it with its name and size,
// and lists the sounds by name at the bottom. It then writes the button table and the screen
// mockups into buildDir.
void MakeSheet(const QString& buildDir) {
    const int width = 1800, pad = 10, label = 16;
    struct Cell {
        const SheetEntry* entry;
        QRect box;
    };
    std::vector<Cell> cells;
    // Small pictures first, then the large ones, then the animations; each group in the
    // order it was made.
    std::vector<const SheetEntry*> order;
    // There are three passes over the entries: small (first frame at most 120 high), large, then
    // GIFs. Sounds are skipped. Each pass keeps the creation order.
    for (int group = 0; group < 3; ++group)
        for (const SheetEntry& e : Sheet()) {
            if (e.kind == Kind::Wave)
                continue;
            const int g = e.kind == Kind::Gif ? 2 : e.frames.front().height() > 120 ? 1 : 0;
            if (g == group)
                order.push_back(&e);
        }
    int x = pad, y = pad, rowH = 0;
    for (const SheetEntry* entry : order) {
        const SheetEntry& e = *entry;
        const QImage& first = e.frames.front();
        // At most 10 frames are shown, each at the first frame's size plus a 4-pixel gap. For a
        // single 48x48 frame, the cell is the wider of 52 and the caption plus 6.
        const int frames = std::min<int>(int(e.frames.size()), 10);
        const QString caption =
            QString("%1 %2x%3").arg(e.name).arg(first.width()).arg(first.height());
        const int w = std::max(QFontMetrics(Sans(12)).horizontalAdvance(caption) + 6,
                               (first.width() + 4) * frames);
        const int h = first.height() + label;
        // When a cell would cross the right margin, it starts a new row below the tallest cell of
        // the current row.
        if (x + w > width - pad) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        cells.push_back({&e, QRect(x, y, w, h)});
        x += w + pad;
        rowH = std::max(rowH, h);
    }
    // The extra 30 pixels below the last row leave room for the sounds line, which is drawn 10
    // pixels above the bottom.
    QImage sheet = NewImage(width, y + rowH + pad + 30, QColor(250, 250, 250));
    QPainter p;
    Begin(p, sheet);
    p.setFont(Sans(12));
    for (const Cell& c : cells) {
        const QImage& first = c.entry->frames.front();
        int fx = c.box.left();
        // The step matches the layout's frame width plus 4. Each frame gets its own checker box.
        for (int i = 0; i < std::min<int>(int(c.entry->frames.size()), 10); ++i) {
            const QRect r(fx, c.box.top(), first.width(), first.height());
            Checker(p, r);
            p.drawImage(r.topLeft(), c.entry->frames[i]);
            fx += first.width() + 4;
        }
        p.setPen(Qt::black);
        // The caption's baseline sits 2 pixels above the box's bottom, inside the 16-pixel label
        // band.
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
        QImage buttons = QImage(RepoPath("resources/jpeg/BGA.jpg"))
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter b;
        Begin(b, buttons);
        // Each of the 7 schemes gets a row 70 pixels high, with normal and lit versions 230 pixels
        // apart, at heights 30 and 45. A 60-high pair in scheme 3 goes underneath.
        for (int scheme = 0; scheme < 7; ++scheme)
            for (int lit = 0; lit < 2; ++lit) {
                DrawSkinnedButton(b, QPoint(10 + 230 * lit, 10 + 70 * scheme), 100, 30, scheme, lit,
                                  "Ok", Qt::yellow);
                DrawSkinnedButton(b, QPoint(115 + 230 * lit, 10 + 70 * scheme), 110, 45, scheme,
                                  lit, "Ok", Qt::cyan);
            }
        for (int lit = 0; lit < 2; ++lit)
            DrawSkinnedButton(b, QPoint(10 + 230 * lit, 500), 200, 60, 3, lit, "Send", Qt::cyan);
        b.end();
        buttons.save(buildDir + "/buttons.png");
    }
    MainWindowMockup(2).save(buildDir + "/mockup2.png");
    IntroMockup().save(buildDir + "/mockup_intro.png");
    ChampionsMockup().save(buildDir + "/mockup_champions.png");
    TopTenMockup().save(buildDir + "/mockup_topten.png");
    AboutMockup().save(buildDir + "/mockup_about.png");
    AccountMockup().save(buildDir + "/mockup_account.png");
    ZarnsAndProfileMockup().save(buildDir + "/mockup_zarns_profile.png");
}

} // namespace art
