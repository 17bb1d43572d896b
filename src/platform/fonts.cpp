#include "platform/fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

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

    QDirIterator it(QStringLiteral(":/res/fonts"), QDir::Files);
    while (it.hasNext())
        QFontDatabase::addApplicationFont(it.next());

    // A look-alike that is neither embedded nor installed is simply not mapped: Qt's own
    // fallback then picks a font, which is better than failing.
    for (const Substitute& s : Substitutes) {
        QString family = QLatin1String(s.embedded);
        if (QFontDatabase::hasFamily(family))
            QFont::insertSubstitution(QLatin1String(s.requested), family);
    }
}
