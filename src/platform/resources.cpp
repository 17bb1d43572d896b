/*
 * Finds embedded files by name in the Qt resource tree under :/res/<kind folder>, matching names
 * without regard to case, and hands out their paths, bytes or decoded pictures. On first use Index
 * builds one table for each kind, mapping each case-folded base name to a path, plus a sorted list
 * of names. Every lookup goes through FindPath on that table. Missing names and undecodable
 * pictures throw ResourceError with a message naming the kind and the resource.
 */
#include "platform/resources.h"

#include "platform/pictures.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QResource>

#include <array>

namespace {

// Must equal the number of ResourceKind values: Index casts 0..KindCount-1 to kinds, and lookups
// index by int(kind).
constexpr int KindCount = 4;

const char* KindFolder(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Png:
        return "png";
    case ResourceKind::Jpeg:
        return "jpeg";
    case ResourceKind::Gif:
        return "gif";
    case ResourceKind::Wave:
        return "wave";
    }
    return "";
}

const char* KindName(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Png:
        return "PNG";
    case ResourceKind::Jpeg:
        return "JPEG";
    case ResourceKind::Gif:
        return "GIF";
    case ResourceKind::Wave:
        return "WAVE";
    }
    return "";
}

struct KindIndex {
    QHash<QString, QString> pathByKey; // case-folded name -> ":/res/<kind>/<file>"
    QStringList names;                 // names as the files spell them
};

// The embedded files never change while the program runs, so each kind is walked once.
const std::array<KindIndex, KindCount>& Index() {
    // A function-local static, so the tables are built once, on first call, with thread-safe
    // initialisation.
    static const std::array<KindIndex, KindCount> index = [] {
        std::array<KindIndex, KindCount> built;
        for (int k = 0; k < KindCount; ++k) {
            auto kind = ResourceKind(k);
            QDirIterator it(QStringLiteral(":/res/") + QLatin1String(KindFolder(kind)), QDir::Files,
                            QDirIterator::Subdirectories);
            QStringList paths;
            while (it.hasNext())
                paths << it.next();
            paths.sort(); // same winner on every run should two names differ only in case
            for (const QString& path : paths) {
                // completeBaseName drops only the last suffix, so "a.b.png" is found as "a.b".
                // Files in subfolders are keyed by base name alone; between equal names, the first
                // path in sorted order is kept.
                QString name = QFileInfo(path).completeBaseName();
                QString key = name.toCaseFolded();
                if (built[k].pathByKey.contains(key))
                    continue;
                built[k].pathByKey.insert(key, path);
                built[k].names << name;
            }
            // The listing is sorted without regard to case, apart from the path order used above.
            built[k].names.sort(Qt::CaseInsensitive);
        }
        return built;
    }();
    return index;
}

QString FindPath(const QString& name, ResourceKind kind) {
    // value() gives an empty string for an unknown name, which callers take as missing.
    return Index()[int(kind)].pathByKey.value(name.toCaseFolded());
}

} // namespace

bool HasResource(const QString& name, ResourceKind kind) {
    return !FindPath(name, kind).isEmpty();
}

QString ResourcePath(const QString& name, ResourceKind kind) {
    QString path = FindPath(name, kind);
    if (path.isEmpty())
        throw ResourceError(QStringLiteral("%1 resource \"%2\" not found")
                                .arg(QLatin1String(KindName(kind)), name)
                                .toStdString());
    return path;
}

QByteArray ResourceBytes(const QString& name, ResourceKind kind) {
    QResource resource(ResourcePath(name, kind));
    // Returns the bytes whether the resource was stored compressed or not.
    return resource.uncompressedData();
}

QStringList ResourceNames(ResourceKind kind) {
    return Index()[int(kind)].names;
}

QImage PngResourceImage(const QString& name) {
    PngPicture picture = DecodePng(ResourceBytes(name, ResourceKind::Png));
    if (!picture.Ok())
        throw ResourceError(
            QStringLiteral("PNG resource \"%1\": %2").arg(name, picture.error).toStdString());
    return picture.ToImage();
}

QImage JpegResourceImage(const QString& name) {
    JpegPicture picture = DecodeJpeg(ResourceBytes(name, ResourceKind::Jpeg));
    if (!picture.Ok())
        throw ResourceError(
            QStringLiteral("JPEG resource \"%1\": %2").arg(name, picture.error).toStdString());
    return picture.ToImage();
}
