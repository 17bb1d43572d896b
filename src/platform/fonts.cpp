#include "platform/fonts.h"

#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QResource>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct Substitute {
    const char* requested; // family the layouts name
    const char* embedded;  // family of the embedded look-alike
};

constexpr Substitute Substitutes[] = {
    {"Arial", "Liberation Sans"},
    {"Tahoma", "DejaVu Sans"},
};

const QString ComicNeue = QStringLiteral("Comic Neue");

bool gCyrillic = false;

bool IsComicRole(const QString& family) {
    return family.compare(ComicFamily, Qt::CaseInsensitive) == 0 ||
           family.compare(CyrillicFaceFamily, Qt::CaseInsensitive) == 0;
}

// The family a font of the comic role asks for: the layouts' own name, which Comic Neue
// stands for with the Cyrillic face for the letters it lacks, or the Cyrillic face alone.
QString ComicRequest() {
    return gCyrillic && QFontDatabase::hasFamily(CyrillicFaceFamily) ? CyrillicFaceFamily
                                                                     : ComicFamily;
}

// The face a layout height is measured on: the look-alike standing for the family in English.
QString MeasuredFamily(const QString& family) {
    if (IsComicRole(family))
        return QFontDatabase::hasFamily(ComicNeue) ? ComicNeue : ComicFamily;
    for (const Substitute& s : Substitutes)
        if (family.compare(QLatin1String(s.requested), Qt::CaseInsensitive) == 0 &&
            QFontDatabase::hasFamily(QLatin1String(s.embedded)))
            return QLatin1String(s.embedded);
    return family;
}

// The files of the comic role's faces: Comic Neue and the Cyrillic face.
constexpr const char* ComicFiles[] = {"ComicNeue", "Eurofurence"};

// Adds the embedded font files of the comic role's faces, or all the others. For a file stored
// uncompressed (rcc leaves fonts so) the data points into the program's image: the fonts are
// not copied, and only the parts read become resident.
void AddEmbeddedFonts(bool comic) {
    QDirIterator it(QStringLiteral(":/res/fonts"), QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = it.fileName();
        const bool comicFile =
            std::any_of(std::begin(ComicFiles), std::end(ComicFiles),
                        [&](const char* prefix) { return file.startsWith(QLatin1String(prefix)); });
        if (comicFile == comic)
            QFontDatabase::addApplicationFontFromData(QResource(path).uncompressedData());
    }
}

} // namespace

void RegisterComicFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    AddEmbeddedFonts(true);
    QStringList comic;
    for (const QString& face : {ComicNeue, CyrillicFaceFamily})
        if (QFontDatabase::hasFamily(face))
            comic << face;
    if (!comic.isEmpty())
        QFont::insertSubstitutions(ComicFamily, comic);
}

void RegisterFonts() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterComicFonts();
    AddEmbeddedFonts(false);

    // A look-alike that is neither embedded nor installed is simply not mapped: Qt's own
    // fallback then picks a font, which is better than failing.
    for (const Substitute& s : Substitutes) {
        QString family = QLatin1String(s.embedded);
        if (QFontDatabase::hasFamily(family))
            QFont::insertSubstitution(QLatin1String(s.requested), family);
    }
}

void UseCyrillicComicFace(bool cyrillic) {
    if (cyrillic == gCyrillic)
        return;
    gCyrillic = cyrillic;
    // The fonts the windows set on their controls ask for the other family now; the controls
    // that inherit a font follow their parent.
    const QString family = ComicRequest();
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        if (!IsComicRole(font.family()) || font.family() == family)
            continue;
        font.setFamily(family);
        widget->setFont(font);
    }
}

bool CyrillicComicFace() {
    return gCyrillic;
}

QString ComicFaceFamily() {
    if (gCyrillic && QFontDatabase::hasFamily(CyrillicFaceFamily))
        return CyrillicFaceFamily;
    return QFontDatabase::hasFamily(ComicNeue) ? ComicNeue : ComicFamily;
}

QFont LayoutFont(const QString& family, int height, bool bold, bool italic) {
    QFont font(IsComicRole(family) ? ComicRequest() : family);
    font.setBold(bold);
    font.setItalic(italic);
    // Em size per pixel of line height, measured once per face at a large size for precision.
    static QHash<QString, double> emPerLine;
    const QString measured = MeasuredFamily(family);
    const QString key =
        measured + QLatin1Char('|') + QChar(bold ? '1' : '0') + QChar(italic ? '1' : '0');
    auto it = emPerLine.constFind(key);
    if (it == emPerLine.constEnd()) {
        QFont probe(measured);
        probe.setBold(bold);
        probe.setItalic(italic);
        probe.setPixelSize(200);
        QFontMetricsF m(probe);
        double line = m.ascent() + m.descent();
        it = emPerLine.insert(key, line > 0 ? 200.0 / line : 1.0);
    }
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(height * it.value()))));
    return font;
}
