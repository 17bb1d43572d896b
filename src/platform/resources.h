#pragma once
// Pictures, animations, sounds and fonts embedded in the program. Names are looked up
// without regard to letter case, within one kind.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <stdexcept>

enum class ResourceKind {
    Png,  // RCDATA pictures
    Jpeg, // the large backgrounds
    Gif,  // animations
    Wave, // sounds (RCDATA)
};

class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a resource; throws ResourceError naming the resource when it is missing.
QByteArray ResourceBytes(const QString& name, ResourceKind kind);
bool HasResource(const QString& name, ResourceKind kind);
// Qt resource path (":/res/...") of a resource, for APIs that read files; throws like above.
QString ResourcePath(const QString& name, ResourceKind kind);
QStringList ResourceNames(ResourceKind kind);

// Decoded pictures; throw ResourceError when missing or undecodable.
QImage PngResourceImage(const QString& name);
QImage JpegResourceImage(const QString& name);
