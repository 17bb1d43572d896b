#pragma once
// PNG (libpng) and JPEG (libjpeg) decoding. Bad or truncated data gives an error value;
// it never crashes or aborts.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// libpng colour types, as the PNG header stores them.
enum class PngColorType { Gray = 0, Rgb = 2, Palette = 3, GrayAlpha = 4, RgbAlpha = 6 };

struct PngPicture {
    int width = 0;
    int height = 0;
    PngColorType colorType = PngColorType::RgbAlpha; // as stored in the file
    bool hasAlpha = false;                           // RGBA file, or transparency chunk
    // Pixels after expansion to 8-bit RGBA, row by row, 4 bytes a pixel.
    std::vector<std::uint8_t> rgba;
    QString error; // empty when decoding succeeded

    bool Ok() const { return error.isEmpty(); }
    QImage ToImage() const; // Format_ARGB32 (not premultiplied); null when !Ok()
    static PngPicture FromImage(const QImage& image); // RGBA picture of an image
};

PngPicture DecodePng(const QByteArray& bytes);
QByteArray EncodePng(const PngPicture& picture); // 8-bit RGBA file

struct JpegPicture {
    int width = 0;
    int height = 0;
    QImage image; // Format_RGB32
    QString error;
    // libjpeg's warnings about the data of a picture that still decoded (stray bytes before a
    // marker, an odd header...): a picture without any decodes cleanly.
    int warnings = 0;

    bool Ok() const { return error.isEmpty(); }
    QImage ToImage() const { return image; }
};

JpegPicture DecodeJpeg(const QByteArray& bytes);
JpegPicture DecodeJpegFile(const QString& path);
