// Country flag strips, one per continent, in the order of the country table. The flags are
// Debian's public-domain famfamfam set (16 x 11), trimmed to 14 x 11 on a 14 x 12 picture;
// the set's narrower flags (the square and the pennant) are centred as they are, and the three
// it lacks are drawn here in its style. Entry 0 ("Unknown") gets a neutral flag.

#include "art.h"
#include "parts.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace art {

namespace {

const char* FlagFolder = "/usr/share/flags/countries/16x11/";

struct Continent {
    const char* name;
    int count;
    const char* codes; // space-separated ISO codes of entries 1..count-1
};

const Continent Continents[6] = {
    {"ILEuro", 49,
     "ru al ad at by be ba bg hr cz dk ee fo fi fr de gi gr gg hu is ie im it je lv li lt lu mk "
     "mt md mc nl no pl pt ro sm cs sk si es se ch ua va gb"},
    {"ILAsia", 52,
     "af am az bh bd bt io bn kh cn cy tl ge hk in id ir iq il jp jo kz kw kg la lb mo my mv "
     "mn mm np kp om pk ph qa sa sg kr lk sy tw tj th tr tm ae uz vn ye"},
    {"ILNAme", 36,
     "ai ag aw bs bb bz bm vg ca ky cr cu dm do sv gl gd gt ht hn jm mq mx ms ni pa pr kn lc "
     "pm vc tt tc us vi"},
    {"ILSAme", 15, "ar bo br cl co ec fk gy py pe gs sr uy ve"},
    {"ILOcea", 24, "as au ck fj pf gu ki mh fm nr nz nu nf mp pw pg pn ws sb to tv vu wf"},
    {"ILAfri", 55,
     "dz ao bj bw bf bi cm cv cf td km cg cd dj eg gq er et ga gm gh gn gw ci ke ls lr ly mg "
     "mw ml mr mu ma mz na ne ng rw sh st sn sc sl so za sd sz tz tg tn ug zm zw"},
};

QImage NeutralFlag() {
    QImage flag = NewImage(14, 12);
    QPainter p;
    Begin(p, flag);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, 14, 11), QColor(226, 230, 236));
    p.fillRect(QRect(0, 0, 14, 4), QColor(238, 241, 246));
    p.setPen(QColor(140, 148, 162));
    p.drawRect(QRect(0, 0, 13, 10));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath q = CenteredText("?", SansBold(10), QPointF(7, 5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 100, 120));
    p.drawPath(q);
    p.end();
    return flag;
}

// Pure red is the lists' transparent colour; keep it out of the flags.
QColor AvoidListRed(QColor c) {
    if (c.red() == 255 && c.green() == 0 && c.blue() == 0)
        c.setRed(254);
    return c;
}

QImage CountryFlag(const QString& code) {
    const QImage source(QString(FlagFolder) + code + ".png");
    if (source.isNull())
        throw std::runtime_error(("missing flag " + code).toStdString());
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage flag(14, 12, QImage::Format_ARGB32);
    flag.fill(qRgba(0, 0, 0, 0));
    if (src.width() < 16) {
        // A square or a pennant keeps its shape, centred on the picture.
        const int left = (14 - src.width()) / 2;
        for (int y = 0; y < std::min(11, src.height()); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QColor c = QColor::fromRgba(src.pixel(x, y));
                if (c.alpha() > 0)
                    flag.setPixel(left + x, y, AvoidListRed(c).rgba());
            }
        return flag;
    }
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) {
            QColor c = QColor::fromRgba(src.pixel(x + 1, y));
            // Soft edge where the trimmed columns were.
            if (x == 0 || x == 13)
                c = Shade(c, 0.86);
            c = AvoidListRed(c);
            c.setAlpha(255);
            flag.setPixel(x, y, c.rgba());
        }
    return flag;
}

// The set's look: a darker rim and a light falling from the top left.
QImage InSetStyle(const QImage& plain) {
    QImage flag(14, 12, QImage::Format_ARGB32);
    flag.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) {
            QColor c = plain.pixelColor(x, y);
            if (x == 0 || x == 13 || y == 0 || y == 10)
                c = Shade(c, 0.82);
            else
                c = Mix(c, Qt::white, 0.28 * (1.0 - (x + y) / 23.0));
            c = AvoidListRed(c);
            c.setAlpha(255);
            flag.setPixel(x, y, c.rgba());
        }
    return flag;
}

// The flags the set lacks, drawn on 14 x 11.
QImage DrawnFlag(const QString& code) {
    const QColor red(206, 17, 38), white(250, 250, 250), gold(252, 209, 22);
    QImage plain(14, 11, QImage::Format_ARGB32);
    QPainter p(&plain);
    if (code == "gg") {
        // A red cross with a narrow gold cross inside.
        p.fillRect(QRect(0, 0, 14, 11), white);
        p.fillRect(QRect(5, 0, 4, 11), red);
        p.fillRect(QRect(0, 4, 14, 3), red);
        p.fillRect(QRect(6, 1, 2, 9), gold);
        p.fillRect(QRect(2, 5, 10, 1), gold);
    } else if (code == "je") {
        // A red saltire under a small crowned shield.
        p.fillRect(QRect(0, 0, 14, 11), white);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(red, 1.8));
        p.drawLine(QPointF(0, 0), QPointF(14, 11));
        p.drawLine(QPointF(14, 0), QPointF(0, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawRect(QRectF(5.5, 1.5, 3, 3));
        p.setBrush(gold);
        p.drawRect(QRectF(5.5, 0.5, 3, 1));
        p.drawRect(QRectF(6.5, 2.5, 1, 1));
    } else if (code == "im") {
        // Three armoured legs turning round the centre.
        p.fillRect(QRect(0, 0, 14, 11), red);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(white, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF centre(7, 5.5);
        for (int leg = 0; leg < 3; ++leg) {
            const double a = (90.0 + 120.0 * leg) * 3.14159265358979 / 180.0;
            const QPointF knee = centre + QPointF(std::cos(a) * 3.4, -std::sin(a) * 3.4);
            const double b = a + 1.6;
            const QPointF foot = knee + QPointF(std::cos(b) * 2.2, -std::sin(b) * 2.2);
            p.drawLine(centre, knee);
            p.drawLine(knee, foot);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(gold);
        p.drawEllipse(centre, 0.9, 0.9);
    } else {
        throw std::runtime_error(("no drawing for flag " + code).toStdString());
    }
    p.end();
    return InSetStyle(plain);
}

} // namespace

void MakeFlags() {
    const QImage neutral = NeutralFlag();
    for (const Continent& continent : Continents) {
        const QStringList codes = QString(continent.codes).split(' ', Qt::SkipEmptyParts);
        if (codes.size() != continent.count - 1)
            throw std::runtime_error(std::string("wrong flag count for ") + continent.name);
        QImage strip(14 * continent.count, 12, QImage::Format_ARGB32);
        strip.fill(qRgba(0, 0, 0, 0));
        QPainter p(&strip);
        p.drawImage(0, 0, neutral);
        for (int k = 1; k < continent.count; ++k) {
            const QString code = codes[k - 1];
            const bool inSet = !QImage(QString(FlagFolder) + code + ".png").isNull();
            p.drawImage(14 * k, 0, inSet ? CountryFlag(code) : DrawnFlag(code));
        }
        p.end();
        SavePng(continent.name, strip);
    }
}

} // namespace art
