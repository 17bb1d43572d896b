/*
 * Writes the generated artwork (PNG, JPEG, animated GIF and WAVE) under a repository root and
 * provides the drawing helpers the generators share. Every save goes through WriteBytes and
 * RepoPath, so SetOutputRoot has to be called before the first save. Each named save also appends
 * an entry to the file-level sheet list that Sheet returns, and SavePng keeps a premultiplied copy
 * that LastPng can hand back later in the same run. GIF colours are reduced by median cut to 255
 * palette entries behind a transparent index 0. The other helpers cover colour arithmetic,
 * hash-based noise, box-blurred shadows, fonts, wood and parchment textures and glossy tile fills,
 * and any failure throws std::runtime_error through Fail.
 */
#include "art.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace art {

namespace {

// Directory that every relative output path is resolved against; it is assigned only by
// SetOutputRoot.
QString outputRoot;
// Every named save appends to this list in call order, which Sheet exposes by reference.
std::vector<SheetEntry> sheet;
// Premultiplied copies of the saved PNGs keyed by name; saving the same name again replaces the
// stored copy.
QHash<QString, QImage> pngByName;

// Turns every error in this file into a std::runtime_error, so the first failure stops the whole
// generation run.
void Fail(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

// Creates any missing parent directories, then replaces the file. A failed open and a short write
// are both treated as errors.
void WriteBytes(const QString& relative, const QByteArray& bytes) {
    const QString path = RepoPath(relative);
    // mkpath also succeeds when the directory already exists, so this needs no existence check.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fail("cannot write " + path);
}

// Encodes to PNG in memory so the caller can write the bytes through WriteBytes.
QByteArray EncodePngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Converting to non-premultiplied ARGB32 keeps the written file straight 8-bit RGBA whatever
    // format the caller passed in.
    QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    // Pins the PNG's physical-resolution metadata to one fixed value, so the written bytes do not
    // vary with the resolution the source image carried.
    rgba.setDotsPerMeterX(2835);
    rgba.setDotsPerMeterY(2835);
    // The quality argument 0 asks Qt for the strongest PNG compression; it does not affect the
    // pixels.
    if (!rgba.save(&buffer, "PNG", 0))
        Fail("PNG encoding failed");
    return bytes;
}

} // namespace

// Must run before any save or RepoPath call, since all output paths are built from this root.
void SetOutputRoot(const QString& repoRoot) {
    outputRoot = repoRoot;
}

// Joins with a forward slash, which Qt accepts on every platform.
QString RepoPath(const QString& relative) {
    return outputRoot + "/" + relative;
}

// Writes the file and records it both for the sheet and for later LastPng lookups.
void SavePng(const QString& name, const QImage& image) {
    WriteBytes("resources/png/" + name + ".png", EncodePngBytes(image));
    // The stored copy is premultiplied, which is the format NewImage and the painting helpers use,
    // so it can be drawn straight back into other pictures.
    const QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pngByName.insert(name, copy);
    // The entry holds a single frame, as for every still image.
    sheet.push_back({name, Kind::Png, {copy}});
}

void SavePngFile(const QString& relativePath, const QImage& image) {
    WriteBytes(relativePath, EncodePngBytes(image));
}

// Lets a later picture reuse one made earlier in the run, for example the board frame drawing the
// saved cell images. Asking for a name that has not been saved yet is an error, so the caller has
// to make the pictures in dependency order.
QImage LastPng(const QString& name) {
    if (!pngByName.contains(name))
        Fail("picture not made yet: " + name);
    return pngByName.value(name);
}

// Quality follows Qt's JPEG scale, and the header gives it a default of 85.
void SaveJpeg(const QString& name, const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no alpha, so the image is made opaque RGB32 first. The sheet gets this flattened
    // version, but not the decoded JPEG, so compression artefacts do not show there.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    if (!rgb.save(&buffer, "JPEG", quality))
        Fail("JPEG encoding failed for " + name);
    WriteBytes("resources/jpeg/" + name + ".jpg", bytes);
    sheet.push_back({name, Kind::Jpeg, {rgb}});
}

void WriteTextFile(const QString& relativePath, const QByteArray& text) {
    WriteBytes(relativePath, text);
}

// Returns a reference to the live list, so the entries reflect every save made up to the moment it
// is read.
const std::vector<SheetEntry>& Sheet() {
    return sheet;
}

// ---------------------------------------------------------------- GIF

namespace {

// Median cut over a weighted colour list; returns at most maxColors colours.
std::vector<QRgb> MedianCut(std::vector<std::pair<QRgb, int>> colors, int maxColors) {
    // Starts with a single box that holds every colour. Each loop pass splits one box in two until
    // there are maxColors boxes or no box can be split.
    std::vector<std::vector<std::pair<QRgb, int>>> boxes{std::move(colors)};
    auto channel = [](QRgb c, int ch) {
        return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c);
    };
    // Picks the box and channel with the widest value range across all boxes. Ties keep the first
    // box and channel found because the test is a strict greater-than.
    while (static_cast<int>(boxes.size()) < maxColors) {
        int best = -1, bestRange = 0, bestChannel = 0;
        for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
            // A one-colour box cannot be split. The histogram keys are distinct, so any box with
            // two or more entries differs on at least one channel and has a range above zero.
            if (boxes[i].size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 255, hi = 0;
                for (const auto& [c, n] : boxes[i]) {
                    lo = std::min(lo, channel(c, ch));
                    hi = std::max(hi, channel(c, ch));
                }
                if (hi - lo > bestRange) {
                    bestRange = hi - lo;
                    best = i;
                    bestChannel = ch;
                }
            }
        }
        // Stops early when every box holds a single colour, so the palette can be shorter than
        // maxColors.
        if (best < 0)
            break;
        auto& box = boxes[best];
        // Sorts by the chosen channel, with the full RGB value as a tie-break, so equal channel
        // values still come out in a fixed order and the split is deterministic.
        std::sort(box.begin(), box.end(), [&](const auto& a, const auto& b) {
            const int ca = channel(a.first, bestChannel), cb = channel(b.first, bestChannel);
            return ca != cb ? ca < cb : a.first < b.first;
        });
        // Total pixel weight of the box, which is used to find the weighted median.
        long long total = 0;
        for (const auto& e : box)
            total += e.second;
        long long run = 0;
        size_t cut = 1;
        // Cuts after the first entry at which the running weight reaches half the total, stopping
        // at size-1, so both halves are non-empty. With weights 1,1,2 the running weight reaches 2
        // of 4 after the second entry, so the cut is 2 and the upper box is just the last colour.
        for (size_t i = 0; i < box.size() - 1; ++i) {
            run += box[i].second;
            cut = i + 1;
            if (run * 2 >= total)
                break;
        }
        // The upper half becomes a new box and the lower half stays in place.
        std::vector<std::pair<QRgb, int>> upper(box.begin() + cut, box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    // Each palette entry is the pixel-weighted mean colour of one box, rounded to the nearest
    // integer per channel.
    std::vector<QRgb> palette;
    for (const auto& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const auto& [c, w] : box) {
            r += qRed(c) * double(w);
            g += qGreen(c) * double(w);
            b += qBlue(c) * double(w);
            n += w;
        }
        // Skips a box whose weights sum to zero, which would otherwise divide by zero.
        if (n > 0)
            palette.push_back(
                qRgb(int(std::lround(r / n)), int(std::lround(g / n)), int(std::lround(b / n))));
    }
    return palette;
}

} // namespace

// Flattens every frame to on/off transparency, builds one global palette from the pixels of all
// frames, and writes a looping GIF89 in which palette index 0 is transparent.
void SaveGif(const QString& name, const QList<QImage>& frames, int delayCs, QColor matte) {
    if (frames.isEmpty())
        Fail("no frames for " + name);
    // The first frame sets the canvas size for the screen descriptor and for every frame.
    const int w = frames[0].width(), h = frames[0].height();
    // Flatten: binary transparency, edges blended over the matte.
    std::vector<std::vector<int>> flat; // -1 transparent, else rgb
    std::map<QRgb, int> histogram;
    QList<QImage> shown;
    for (const QImage& frame : frames) {
        const QImage f = frame.convertToFormat(QImage::Format_ARGB32);
        QImage view(w, h, QImage::Format_ARGB32);
        std::vector<int> px(size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = f.pixel(x, y);
                const int a = qAlpha(c);
                // Alpha below 110 becomes the transparent index. Such pixels are left out of the
                // histogram, so they take no palette slot.
                if (a < 110) {
                    px[size_t(y) * w + x] = -1;
                    view.setPixel(x, y, qRgba(0, 0, 0, 0));
                    continue;
                }
                // Blends the kept pixel over the matte by its alpha. At alpha 200, t is about
                // 0.784, so pure red over a black matte becomes red 200.
                const double t = a / 255.0;
                const QRgb rgb = qRgb(int(std::lround(qRed(c) * t + matte.red() * (1 - t))),
                                      int(std::lround(qGreen(c) * t + matte.green() * (1 - t))),
                                      int(std::lround(qBlue(c) * t + matte.blue() * (1 - t))));
                // Opaque colours are stored as 24-bit values, which are never negative, so -1 can
                // safely mark a transparent pixel.
                px[size_t(y) * w + x] = int(rgb & 0xffffff);
                histogram[rgb & 0xffffff] += 1;
                view.setPixel(x, y, rgb | 0xff000000u);
            }
        }
        flat.push_back(std::move(px));
        shown.push_back(view);
    }
    // std::map iterates in key order, so the colour list and the palette built from it come out
    // the same on every run.
    std::vector<std::pair<QRgb, int>> colors(histogram.begin(), histogram.end());
    // Limited to 255 colours so that index 0 stays free for transparency.
    std::vector<QRgb> palette = MedianCut(colors, 255);
    std::map<int, int> nearest;
    // Maps a colour to its nearest palette index, adding 1 to skip index 0, and caches the result
    // per colour because the same colours repeat across frames.
    auto indexOf = [&](int rgb) {
        auto it = nearest.find(rgb);
        if (it != nearest.end())
            return it->second;
        int best = 0;
        long bestD = -1;
        for (size_t i = 0; i < palette.size(); ++i) {
            const long dr = qRed(palette[i]) - ((rgb >> 16) & 255);
            const long dg = qGreen(palette[i]) - ((rgb >> 8) & 255);
            const long db = qBlue(palette[i]) - (rgb & 255);
            // Squared distance weighted 3:4:2 across red, green and blue. The strict less-than
            // keeps the earlier palette entry on ties.
            const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestD < 0 || d < bestD) {
                bestD = d;
                best = int(i) + 1;
            }
        }
        // If the palette is empty the loop never runs and 0 is cached. That can only happen when
        // no pixel in any frame was opaque, in which case indexOf is never called.
        nearest[rgb] = best;
        return best;
    };

    // Unused slots stay zeroed. The map is filled to 256 entries because a GIF colour table size
    // must be a power of two.
    GifColorType colorsOut[256] = {};
    // The transparent slot gets the matte colour, so a viewer that ignores transparency shows the
    // matte colour there.
    colorsOut[0] = {GifByteType(matte.red()), GifByteType(matte.green()),
                    GifByteType(matte.blue())};
    for (size_t i = 0; i < palette.size(); ++i)
        colorsOut[i + 1] = {GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                            GifByteType(qBlue(palette[i]))};
    // Builds a separate colour map object from the array and attaches it to the screen descriptor
    // below; it is freed after the file is closed.
    ColorMapObject* map = GifMakeMapObject(256, colorsOut);

    const QString path = RepoPath("resources/gif/" + name + ".gif");
    QDir().mkpath(QFileInfo(path).absolutePath());
    int error = 0;
    // The false argument lets an existing file be overwritten.
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif)
        Fail("cannot open " + path);
    // The graphics-control and application extensions below need the GIF89 format.
    EGifSetGifVersion(gif, true);
    // An 8-bit colour resolution and background index 0 are used with the global map, so every
    // frame shares the one palette.
    if (EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_ERROR)
        Fail("GIF screen " + name);
    // Endless loop.
    const unsigned char netscape[] = "NETSCAPE2.0";
    // The NETSCAPE2.0 application extension: sub-block id 1 followed by a 16-bit little-endian
    // loop count of 0, which means loop forever.
    const unsigned char loop[] = {1, 0, 0};
    EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
    EGifPutExtensionBlock(gif, 11, netscape);
    EGifPutExtensionBlock(gif, 3, loop);
    EGifPutExtensionTrailer(gif);

    for (size_t f = 0; f < flat.size(); ++f) {
        GraphicsControlBlock gcb{};
        // Clears each frame to the background before the next frame is drawn, so transparent areas
        // do not show the previous frame through them.
        gcb.DisposalMode = DISPOSE_BACKGROUND;
        gcb.UserInputFlag = false;
        gcb.DelayTime = delayCs;
        // Marks palette index 0 as transparent in every frame. DelayTime above is in hundredths of
        // a second.
        gcb.TransparentColor = 0;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext);
        // Every frame covers the full canvas, is not interlaced and has no local colour map, so it
        // uses the global palette.
        if (EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_ERROR)
            Fail("GIF image " + name);
        std::vector<GifPixelType> line(w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int rgb = flat[f][size_t(y) * w + x];
                // Rows are written top to bottom, one EGifPutLine per row, which is the order a
                // non-interlaced image expects.
                line[x] = GifPixelType(rgb < 0 ? 0 : indexOf(rgb));
            }
            if (EGifPutLine(gif, line.data(), w) == GIF_ERROR)
                Fail("GIF line " + name);
        }
    }
    // Closing flushes the file, writes the trailer and releases the GifFileType, so gif must not
    // be used after this call.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        Fail("GIF close " + name);
    GifFreeMapObject(map);
    // The sheet gets the flattened frames, which show the binary transparency and matte blending
    // that went into the file.
    sheet.push_back({name, Kind::Gif, shown});
}

// ---------------------------------------------------------------- WAVE

void SaveWave(const QString& name, const std::vector<double>& samples) {
    // Builds the whole file in memory: a 44-byte RIFF/WAVE header followed by little-endian 16-bit
    // samples.
    QByteArray bytes;
    auto u32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](quint16 v) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    };
    // Two bytes per mono 16-bit sample.
    const quint32 dataSize = quint32(samples.size() * 2);
    bytes.append("RIFF");
    // The RIFF chunk size counts everything after its own 8-byte header: 4 bytes for "WAVE", 24
    // for the fmt chunk and 8 plus dataSize for the data chunk, which gives 36 + dataSize.
    u32(36 + dataSize);
    bytes.append("WAVEfmt ");
    // The fmt chunk is 16 bytes long, followed by format tag 1 (integer PCM) and a channel count
    // of 1.
    u32(16);
    u16(1);
    u16(1);
    // Sample rate, then bytes per second (rate times 2 bytes per frame), block align 2 and 16 bits
    // per sample.
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(dataSize);
    for (double s : samples) {
        // Clamps to [-1, 1] and scales by 32767, so -1 maps to -32767 and not -32768. A sample of
        // 0.5 rounds to 16384.
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        u16(quint16(qint16(v)));
    }
    WriteBytes("resources/wave/" + name + ".wav", bytes);
    // Sounds have no picture, so the entry has no frames.
    sheet.push_back({name, Kind::Wave, {}});
}

// ---------------------------------------------------------------- basics

QImage NewImage(int w, int h, QColor fill) {
    // Every drawing helper works on premultiplied ARGB32, the format QPainter paints fastest into.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

// Turns on antialiasing for shapes, smooth scaling and text. The caller owns the painter and must
// end it before the image is saved or copied.
void Begin(QPainter& p, QImage& image) {
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

// Interpolates all four channels, alpha included, after clamping t to [0, 1]. Mix of black and
// white at 0.25 gives a grey at 25 percent intensity.
QColor Mix(QColor a, QColor b, double t) {
    t = Clamp01(t);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A factor at or below 1 scales the RGB channels and keeps alpha. A factor above 1 moves towards
// white by factor - 1, so 1.45 is 45 percent of the way and any factor of 2 or more gives white.
QColor Shade(QColor c, double factor) {
    if (factor <= 1.0)
        return QColor::fromRgbF(float(c.redF() * factor), float(c.greenF() * factor),
                                float(c.blueF() * factor), c.alphaF());
    // The white target keeps c's alpha, so only the colour lightens.
    return Mix(c, QColor(255, 255, 255, c.alpha()), factor - 1.0);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Smoothstep: a cubic ease with zero slope at both ends. Smooth(0, 1, 0.5) is 0.5, and values of x
// outside e0..e1 clamp to 0 or 1.
double Smooth(double e0, double e1, double x) {
    const double t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Integer hash of a lattice point and seed. The same inputs always give the same value, so every
// texture comes out identical on each run.
double Hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u +
                      std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24, so the result lies in [0, 1).
    return (h & 0xffffff) / double(0x1000000);
}

// Value noise: hashes the four surrounding lattice corners and blends them with smoothstep
// weights, so the result equals the corner hash at integer points and changes smoothly between
// them.
double ValueNoise(double x, double y, int seed) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const double fx = x - ix, fy = y - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    // Blends along x on the top and bottom rows, then along y between the two results.
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sums octaves at doubling frequency (factor 2.03) and halving amplitude, with a different seed
// for each octave, so the layers do not line up.
double Fbm(double x, double y, int octaves, int seed) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(x, y, seed + i * 31) * amp;
        norm += amp;
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    // Dividing by the sum of the amplitudes keeps the result inside ValueNoise's range. For three
    // octaves that sum is 0.875.
    return sum / norm;
}

// Separable box blur. Each pass averages 2*radius+1 samples along every row and then every column,
// and two passes give a smoother, tent-like falloff.
void BoxBlur(QImage& image, int radius, int passes) {
    if (radius <= 0)
        return;
    // Blurs premultiplied values, so fully transparent pixels contribute no colour and edges do
    // not darken or fringe.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    // Works in doubles across all passes, so rounding happens once at the end.
    std::vector<double> buf(size_t(w) * h * 4), tmp(buf.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
            double* p = &buf[(size_t(y) * w + x) * 4];
            p[0] = qRed(c);
            p[1] = qGreen(c);
            p[2] = qBlue(c);
            p[3] = qAlpha(c);
        }
    // Direction 0 blurs rows and direction 1 blurs columns. Each writes into tmp, and the swap
    // makes that result the next input.
    for (int pass = 0; pass < passes; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            const int len = dir == 0 ? w : h, lines = dir == 0 ? h : w;
            for (int l = 0; l < lines; ++l) {
                for (int i = 0; i < len; ++i) {
                    double acc[4] = {0, 0, 0, 0};
                    int n = 0;
                    for (int k = -radius; k <= radius; ++k) {
                        // Out-of-range offsets repeat the edge pixel. With radius 1 and a row
                        // ending 0, 0, 255, the last pixel averages 0, 255 and 255, giving 170.
                        const int j = std::clamp(i + k, 0, len - 1);
                        const size_t idx = dir == 0 ? (size_t(l) * w + j) : (size_t(j) * w + l);
                        for (int c = 0; c < 4; ++c)
                            acc[c] += buf[idx * 4 + c];
                        ++n;
                    }
                    const size_t out = dir == 0 ? (size_t(l) * w + i) : (size_t(i) * w + l);
                    for (int c = 0; c < 4; ++c)
                        tmp[out * 4 + c] = acc[c] / n;
                }
            }
            // After the swap buf holds the newest result, so after the last direction buf is what
            // gets written back.
            buf.swap(tmp);
        }
    }
    // Writes the result back into the image, rounding each channel.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double* p = &buf[(size_t(y) * w + x) * 4];
            const int a = int(std::lround(p[3]));
            // Caps each colour channel at alpha, so rounding cannot produce an invalid
            // premultiplied pixel.
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                qRgba(std::min(a, int(std::lround(p[0]))), std::min(a, int(std::lround(p[1]))),
                      std::min(a, int(std::lround(p[2]))), a);
        }
}

// Returns a copy of the shape's alpha painted in the given colour, blurred and padded on every
// side.
QImage Shadow(const QImage& shape, QColor color, int blur) {
    // Two blur passes spread the blur by up to 2*blur pixels, so a 3*blur margin leaves room for
    // the soft edge to fade out inside the image.
    const int pad = blur * 3;
    QImage out = NewImage(shape.width() + 2 * pad, shape.height() + 2 * pad);
    const QImage src = shape.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x) {
            // Scales the shape's alpha by the shadow colour's alpha. An opaque shape pixel under a
            // colour with alpha 130 gives alpha 130.
            const int a = qAlpha(src.pixel(x, y)) * color.alpha() / 255;
            out.setPixel(x + pad, y + pad,
                         qPremultiply(qRgba(color.red(), color.green(), color.blue(), a)));
        }
    // Blurs with two passes.
    BoxBlur(out, blur, 2);
    return out;
}

void DrawShadowed(QPainter& p, const QImage& shape, QPointF at, QPointF offset, QColor color,
                  int blur) {
    // Draws the blurred shadow first and then the shape on top at at.
    const QImage s = Shadow(shape, color, blur);
    const int pad = blur * 3;
    // Subtracting the padding lines the shadow's copy of the shape up with at, then moves it by
    // offset.
    p.drawImage(at + offset - QPointF(pad, pad), s);
    p.drawImage(at, shape);
}

// ---------------------------------------------------------------- fonts

void LoadFonts() {
    // Registers every font file in the folder. The name sort fixes the registration order, and a
    // font that fails to load aborts the run.
    const QDir dir(RepoPath("resources/fonts"));
    for (const QString& file : dir.entryList({"*.ttf", "*.otf"}, QDir::Files, QDir::Name))
        if (QFontDatabase::addApplicationFont(dir.filePath(file)) < 0)
            Fail("cannot load font " + file);
}

namespace {
// Pixel sizes are rounded and at least 1, so a tiny scale never asks for a zero-sized font.
QFont MakeFont(const QString& family, double px, bool bold, bool italic = false) {
    QFont f(family);
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setBold(bold);
    f.setItalic(italic);
    // Without hinting, glyph outlines are not snapped to the pixel grid, so text keeps the same
    // shapes at every size it is drawn.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

QFont SansBold(double px) {
    return MakeFont("Liberation Sans", px, true);
}
QFont Sans(double px) {
    return MakeFont("Liberation Sans", px, false);
}
QFont ComicBold(double px) {
    return MakeFont("Comic Neue", px, true);
}
QFont Comic(double px) {
    return MakeFont("Comic Neue", px, false);
}
QFont DejaBold(double px) {
    return MakeFont("DejaVu Sans", px, true);
}

// The outline is built with its baseline at the origin, then moved so the centre of its ink
// bounding box lands on centre, whatever the glyphs' ascent and descent.
QPainterPath CenteredText(const QString& text, const QFont& font, QPointF centre) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF box = path.boundingRect();
    // Centring the ink box, not the font metrics, makes digits of different heights sit visually
    // centred.
    path.translate(centre - box.center());
    return path;
}

// ---------------------------------------------------------------- materials

QColor WoodAt(double x, double y, bool vertical, const WoodStyle& style) {
    // Swapping the axes lets one formula draw grain that runs horizontally or vertically.
    const double along = vertical ? y : x;
    const double across = vertical ? x : y;
    // Low-frequency noise, scaled by 9, shifts the ring phase so the rings wander.
    const double warp = Fbm(along * 0.02, across * 0.09, 4, style.seed) * 9.0;
    // Rings are a sine across the grain, and style.grain scales their frequency.
    const double rings = std::sin((across + warp) * 1.35 * style.grain);
    // Fine streaks: the noise frequency is much lower along the grain than across it, so the
    // streaks come out long and thin.
    const double fine = Fbm(along * 0.35, across * 2.2, 3, style.seed + 5);
    double t = 0.5 + 0.22 * rings + 0.35 * (fine - 0.5);
    const double knots = Fbm(along * 0.05, across * 0.05, 2, style.seed + 11);
    // Darkens by up to 0.18 where the coarse noise rises from 0.62 to 0.8, which gives scattered
    // knots.
    t -= 0.18 * Smooth(0.62, 0.8, knots);
    return Mix(style.dark, style.light, Clamp01(t));
}

// Parchment colour from two noise layers: large soft stains and faint stretched fibres.
QColor ParchmentAt(double x, double y, int seed) {
    const double n = Fbm(x * 0.035, y * 0.035, 5, seed);
    const double fibres = Fbm(x * 0.6, y * 0.08, 2, seed + 3);
    const QColor base(244, 229, 188), stain(214, 184, 126);
    // Stains move the base colour at most halfway towards the stain colour, starting where the
    // noise passes 0.35.
    QColor c = Mix(base, stain, Smooth(0.35, 0.85, n) * 0.5);
    // The fibre noise varies brightness between 0.97 and 1.03.
    c = Shade(c, 0.97 + 0.06 * fibres);
    return c;
}

// Paints a lit body gradient, a gloss cap and a bounce light inside path, then a dark rim along
// it.
void GlossyFill(QPainter& p, const QPainterPath& path, QColor base, bool round) {
    const QRectF r = path.boundingRect();
    p.save();
    p.setPen(Qt::NoPen);
    if (round) {
        // For round shapes the radial gradient is centred up and to the left of the middle, so the
        // light seems to come from the top left.
        QRadialGradient g(r.center() + QPointF(-r.width() * 0.18, -r.height() * 0.22),
                          r.width() * 0.75);
        g.setColorAt(0.0, Shade(base, 1.45));
        g.setColorAt(0.45, base);
        g.setColorAt(1.0, Shade(base, 0.45));
        p.setBrush(g);
    } else {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0.0, Shade(base, 1.35));
        g.setColorAt(0.5, base);
        g.setColorAt(1.0, Shade(base, 0.62));
        p.setBrush(g);
    }
    p.drawPath(path);
    // Clipping keeps the gloss and the bounce light inside the shape even though the bounce light
    // fills the whole bounding rectangle.
    p.setClipPath(path);
    // Gloss: a soft white cap over the upper half.
    QPainterPath gloss;
    if (round)
        gloss.addEllipse(QRectF(r.left() + r.width() * 0.16, r.top() + r.height() * 0.05,
                                r.width() * 0.68, r.height() * 0.46));
    else
        gloss.addRoundedRect(QRectF(r.left() + r.width() * 0.08, r.top() + r.height() * 0.05,
                                    r.width() * 0.84, r.height() * 0.44),
                             r.width() * 0.16, r.height() * 0.16);
    // The gloss fades from fairly opaque white at the top to almost clear at half height.
    QLinearGradient gg(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
    gg.setColorAt(0.0, QColor(255, 255, 255, 170));
    gg.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.setBrush(gg);
    p.drawPath(gloss);
    // Bounce light at the bottom.
    QRadialGradient bounce(QPointF(r.center().x(), r.bottom()), r.width() * 0.45);
    bounce.setColorAt(0.0, WithAlpha(Shade(base, 1.6), 90));
    bounce.setColorAt(1.0, WithAlpha(base, 0));
    p.setBrush(bounce);
    p.drawRect(r);
    // Restoring drops the clip, so the rim stroke below can extend half its width outside the
    // path.
    p.restore();
    p.save();
    p.setBrush(Qt::NoBrush);
    // One-pixel rim in a much darker shade of the base.
    p.setPen(QPen(Shade(base, 0.35), 1.0));
    p.drawPath(path);
    p.restore();
}

// Draws text as an outline path, centred on box with the bold DejaVu font.
void DrawNumeral(QPainter& p, const QString& text, QRectF box, QColor fill, QColor outline,
                 double px, double outlineWidth) {
    const QPainterPath path = CenteredText(text, DejaBold(px), box.center());
    p.save();
    p.setBrush(Qt::NoBrush);
    // The stroke is twice outlineWidth because the fill drawn next covers the inner half, leaving
    // outlineWidth visible outside the glyphs. Round caps and joins avoid spikes at sharp corners.
    p.setPen(QPen(outline, outlineWidth * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    // The fill goes on after the stroke, so the glyph shapes stay crisp over the outline.
    p.setBrush(fill);
    p.drawPath(path);
    p.restore();
}

} // namespace art
