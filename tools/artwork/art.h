#pragma once
// Shared drawing helpers of the artwork generator. Everything here is deterministic: noise
// comes from integer hashes, fonts from the files embedded in the program.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <vector>

namespace art {

// ---------------------------------------------------------------- output

enum class Kind { Png, Jpeg, Gif, Wave };

struct SheetEntry {
    QString name;
    Kind kind;
    QList<QImage> frames; // one for stills
};

void SetOutputRoot(const QString& repoRoot);
QString RepoPath(const QString& relative);

// Writes resources/png/<name>.png as 8-bit RGBA.
void SavePng(const QString& name, const QImage& image);
// Writes any PNG under the repository (icons), also 8-bit RGBA; not listed on the sheet.
void SavePngFile(const QString& relativePath, const QImage& image);
void SaveJpeg(const QString& name, const QImage& image, int quality = 85);
// Animated GIF, looping. Pixels below half alpha become the transparent index 0; partly
// transparent edges are blended over the matte, the colour the animation usually sits on.
void SaveGif(const QString& name, const QList<QImage>& frames, int delayCs, QColor matte);
// 16-bit PCM mono WAVE at SampleRate.
inline constexpr int SampleRate = 22050;
void SaveWave(const QString& name, const std::vector<double>& samples);
void WriteTextFile(const QString& relativePath, const QByteArray& text);

const std::vector<SheetEntry>& Sheet();
QImage LastPng(const QString& name); // a picture made earlier in this run

// ---------------------------------------------------------------- basics

QImage NewImage(int w, int h, QColor fill = Qt::transparent);
void Begin(QPainter& p, QImage& image); // antialiased painter

QColor Mix(QColor a, QColor b, double t);
QColor Shade(QColor c, double factor); // <1 darker, >1 lighter (towards white)
QColor WithAlpha(QColor c, int alpha);
double Clamp01(double v);
double Smooth(double e0, double e1, double x);

// Deterministic noise in [0,1).
double Hash(int x, int y, int seed);
double ValueNoise(double x, double y, int seed);
double Fbm(double x, double y, int octaves, int seed);

void BoxBlur(QImage& image, int radius, int passes = 2);
QImage Shadow(const QImage& shape, QColor color, int blur); // shadow of the alpha of shape
void DrawShadowed(QPainter& p, const QImage& shape, QPointF at, QPointF offset, QColor color,
                  int blur);

// ---------------------------------------------------------------- fonts

void LoadFonts(); // from resources/fonts
QFont SansBold(double px);
QFont Sans(double px);
QFont ComicBold(double px);
QFont Comic(double px);
QFont DejaBold(double px);
// A text's outline, its ink box centred on centre.
QPainterPath CenteredText(const QString& text, const QFont& font, QPointF centre);

// ---------------------------------------------------------------- materials

struct WoodStyle {
    QColor dark{70, 36, 16};
    QColor light{150, 88, 44};
    double grain = 1.0;
    int seed = 7;
};
// Wood colour at a point; along runs the grain direction (0 horizontal, 1 vertical).
QColor WoodAt(double x, double y, bool vertical, const WoodStyle& style);

QColor ParchmentAt(double x, double y, int seed);

// Glossy tile body: gradient fill, rim and highlight clipped to path.
void GlossyFill(QPainter& p, const QPainterPath& path, QColor base, bool round);

// Numeral for tiles: outlined, filled, readable when shrunk.
void DrawNumeral(QPainter& p, const QString& text, QRectF box, QColor fill, QColor outline,
                 double px, double outlineWidth);

} // namespace art
