// Country flag strips, one per continent, in the order of the country table. The flags are
// Debian's public-domain famfamfam set (16 x 11), trimmed to 14 x 11 on a 14 x 12 picture.
// Entry 0 ("Unknown") and entries the set lacks get a neutral flag.

#include "art.h"
#include "parts.h"

#include <QStringList>

#include <stdexcept>

namespace art {

namespace {

const char* FlagFolder = "/usr/share/flags/countries/16x11/";

struct Continent {
    const char* name;
    int count;
    const char* codes; // space-separated ISO codes of entries 1..count-1; "-" for none
};

const Continent Continents[6] = {
    {"ILEuro", 49,
     "ru al ad at by be ba bg hr cz dk ee fo fi fr de gi gr - hu is ie - it - lv li lt lu mk "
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

QImage CountryFlag(const QString& code) {
    const QImage source(QString(FlagFolder) + code + ".png");
    if (source.isNull())
        throw std::runtime_error(("missing flag " + code).toStdString());
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage flag(14, 12, QImage::Format_ARGB32);
    flag.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x) {
            QColor c = QColor::fromRgba(src.pixel(x + 1, y));
            // Soft edge where the trimmed columns were.
            if (x == 0 || x == 13)
                c = Shade(c, 0.86);
            // Pure red is the lists' transparent colour; keep it out of the flags.
            if (c.red() == 255 && c.green() == 0 && c.blue() == 0)
                c.setRed(254);
            c.setAlpha(255);
            flag.setPixel(x, y, c.rgba());
        }
    return flag;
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
            const bool known =
                code != "-" && QImage(QString(FlagFolder) + code + ".png").width() == 16;
            p.drawImage(14 * k, 0, known ? CountryFlag(code) : neutral);
        }
        p.end();
        SavePng(continent.name, strip);
    }
}

} // namespace art
