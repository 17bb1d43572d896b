#include "platform/fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QResource>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

struct Substitute {
    const char* requested; // family the layouts name
    const char* embedded;  // family of the embedded look-alike
};

// Order matters: Comic Neue has no Cyrillic, so Russian letters fall back to the next entry,
// which is narrow enough for the layouts' button widths.
constexpr Substitute Substitutes[] = {
    {"Comic Sans MS", "Comic Neue"},
    {"Comic Sans MS", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans"},
};

} // namespace

void RegisterFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;

    // For a file stored uncompressed (rcc leaves fonts so) the data points into the program's
    // image: the fonts are not copied, and only the parts read become resident.
    QDirIterator it(QStringLiteral(":/res/fonts"), QDir::Files);
    while (it.hasNext())
        QFontDatabase::addApplicationFontFromData(QResource(it.next()).uncompressedData());

    // A look-alike that is neither embedded nor installed is simply not mapped: Qt's own
    // fallback then picks a font, which is better than failing.
    for (const Substitute& s : Substitutes) {
        QString family = QLatin1String(s.embedded);
        if (QFontDatabase::hasFamily(family))
            QFont::insertSubstitution(QLatin1String(s.requested), family);
    }
}

QFont LayoutFont(const QString& family, int height, bool bold, bool italic) {
    QFont font(family);
    font.setBold(bold);
    font.setItalic(italic);
    // Em size per pixel of line height, measured once per face at a large size for precision.
    static QHash<QString, double> emPerLine;
    const QString key =
        family + QLatin1Char('|') + QChar(bold ? '1' : '0') + QChar(italic ? '1' : '0');
    auto it = emPerLine.constFind(key);
    if (it == emPerLine.constEnd()) {
        QFont probe = font;
        probe.setPixelSize(200);
        QFontMetricsF m(probe);
        double line = m.ascent() + m.descent();
        it = emPerLine.insert(key, line > 0 ? 200.0 / line : 1.0);
    }
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * it.value()))));
    return font;
}
