// Every resource the program names is embedded, of the right kind and size, and decodes;
// the skinned button's row tables match its slices; the sounds are short and even.

#include "platform/pictures.h"
#include "platform/resources.h"
#include "ui/button_row_colors.h"

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QMovie>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Names one embedded picture and the pixel size it must decode to. The name is also used as the
// test-case suffix.
struct Picture {
    const char* name;
    int width;
    int height;
};

void PrintTo(const Picture& p, std::ostream* os) {
    *os << p.name;
}

// gtest needs unique identifier-safe case names. The resource name serves, so each table entry
// must be distinct and use only letters, digits and '_'.
std::string CaseName(const testing::TestParamInfo<Picture>& info) {
    return info.param.name;
}

// Lists every PNG resource with its size. The list must match ResourceNames exactly, so adding or
// dropping a resource means editing this table.
const Picture PngPictures[] = {
    // Board and counters.
    {"Board", 361, 361},
    {"CellLight", 40, 40},
    {"CellDark", 40, 40},
    {"Fi2", 32, 32},
    {"Fi3", 32, 32},
    {"Fi4", 32, 32},
    {"Fi5", 32, 32},
    {"Fi6", 32, 32},
    {"Ni2", 32, 32},
    {"Ni3", 32, 32},
    {"Ni4", 32, 32},
    {"Ni5", 32, 32},
    {"Ni6", 32, 32},
    {"DigitsG", 120, 17},
    {"DigitsR", 120, 17},
    {"Clock", 120, 65},
    {"Svitok2", 150, 100},
    {"Svitok3", 150, 50},
    {"SvitokBg", 450, 350},
    {"N0", 40, 50},
    {"N1", 40, 50},
    {"N2", 40, 50},
    {"N3", 40, 50},
    {"N4", 40, 50},
    {"N5", 40, 50},
    {"N6", 40, 50},
    {"N7", 40, 50},
    {"N8", 40, 50},
    {"N9", 40, 50},
    // Intro, language, titles.
    {"Logo", 64, 64},
    {"Sprites", 170, 34},
    {"FlagEng", 130, 110},
    {"FlagRus", 130, 110},
    {"CapENG", 344, 50},
    {"CapRUS", 344, 50},
    // Side panel and windows.
    {"Earth48", 48, 48},
    {"Android", 48, 48},
    {"GPlay48", 48, 48},
    {"Help", 48, 48},
    {"Account48", 48, 48},
    {"Windows", 48, 48},
    {"Stat48", 48, 48},
    {"Attention48", 48, 48},
    {"Icon48", 48, 48},
    {"LampR24", 24, 24},
    {"LampY24", 24, 24},
    {"LampG24", 24, 24},
    {"FaceMan16", 16, 16},
    {"FaceWoman16", 16, 16},
    {"GFree", 10, 10},
    {"AboutPic", 170, 210},
    {"Refresh24", 24, 24},
    // Skinned button.
    {"R29_Left", 16, 29},
    {"R29_Right", 16, 29},
    {"R29_LeftL", 16, 29},
    {"R29_RightL", 16, 29},
    {"R44_Left", 26, 44},
    {"R44_Right", 26, 44},
    {"R44_LeftL", 26, 44},
    {"R44_RightL", 26, 44},
    {"R59_Left", 34, 59},
    {"R59_Right", 34, 59},
    {"R59_LeftL", 34, 59},
    {"R59_RightL", 34, 59},
    {"R29_Telo1", 2, 1},
    {"R29_TeloL1", 2, 1},
    {"R29_Telo2", 2, 2},
    {"R44_Telo2", 2, 2},
    {"R59_Telo2", 2, 2},
    // Club.
    {"RamkaAc", 360, 55},
    {"GAcName1", 32, 32},
    {"GAcName2", 32, 32},
    {"GAcAbout", 32, 32},
    {"GAcTelephone", 32, 32},
    {"GAcEMail", 32, 32},
    {"GAcWebSite", 32, 32},
    {"GAcSkype", 32, 32},
    {"GAcOK", 32, 32},
    {"GAcVK", 32, 32},
    {"GAcTelegram", 32, 32},
    {"GAcFaceBook", 32, 32},
    {"GAcTwitter", 32, 32},
    {"GAcInstagramm", 32, 32},
    {"GAcYouTube", 32, 32},
    {"GAcFrame", 240, 290},
    {"GAcNoM", 200, 250},
    {"GAcNoF", 200, 250},
    {"GZarns128", 64, 64},
    {"GZarnsT128", 128, 128},
    // Country flags: one 14 x 12 picture per entry of each continent.
    {"ILEuro", 14 * 49, 12},
    {"ILAsia", 14 * 52, 12},
    {"ILNAme", 14 * 36, 12},
    {"ILSAme", 14 * 15, 12},
    {"ILOcea", 14 * 24, 12},
    {"ILAfri", 14 * 55, 12},
};

// These entries are checked only for decoding to their size, not for bit depth or colour type.
const Picture JpegPictures[] = {{"BG", 700, 420}, {"BGA", 480, 570}, {"BGAccount", 750, 620}};

// Each entry must be a GIF of at least two frames, all of this size, with transparent top corners.
const Picture Animations[] = {
    {"Man", 124, 169},      {"Woman", 143, 143},     {"StarR0", 55, 45},
    {"StarY0", 55, 45},     {"StarG0", 55, 45},      {"GGlobusD", 60, 75},
    {"NameAnim", 112, 105}, {"AboutAnim1", 130, 28}, {"AboutAnim2", 35, 35},
};

struct Sound {
    const char* name;
    int maxMs;
};

void PrintTo(const Sound& s, std::ostream* os) {
    *os << s.name;
}

// maxMs is an exclusive upper bound on each sound's duration in milliseconds.
const Sound Sounds[] = {
    {"WZv1", 2000}, {"WZv2", 80}, {"WZv3", 2000}, {"WWin", 2000}, {"WWon", 2000}};

// Looking a resource up must not depend on the caller's letter case.
void ExpectFoundInAnyCase(const QString& name, ResourceKind kind) {
    EXPECT_TRUE(HasResource(name, kind));
    EXPECT_TRUE(HasResource(name.toUpper(), kind));
    EXPECT_TRUE(HasResource(name.toLower(), kind));
}

// ---------------------------------------------------------------- pictures

class PngResource : public testing::TestWithParam<Picture> {};

// Checks lookup in any letter case, then the raw PNG header, then the decoded size.
TEST_P(PngResource, IsAnRgbaPngOfItsSize) {
    const Picture& p = GetParam();
    const QString name = QString::fromLatin1(p.name);
    ExpectFoundInAnyCase(name, ResourceKind::Png);
    const QByteArray bytes = ResourceBytes(name, ResourceKind::Png);
    // The PNG signature (8 bytes), the IHDR length and type (8) and the width and height (8) put
    // bit depth at byte 24 and colour type at byte 25. Hence at least 27 bytes are needed.
    ASSERT_GT(bytes.size(), 26);
    EXPECT_EQ(std::uint8_t(bytes[24]), 8) << "bit depth";
    EXPECT_EQ(std::uint8_t(bytes[25]), 6) << "colour type RGBA";
    const QImage image = PngResourceImage(name);
    EXPECT_EQ(image.size(), QSize(p.width, p.height));
}

INSTANTIATE_TEST_SUITE_P(Named, PngResource, testing::ValuesIn(PngPictures), CaseName);

class JpegResource : public testing::TestWithParam<Picture> {};

TEST_P(JpegResource, DecodesToItsSize) {
    const Picture& p = GetParam();
    const QString name = QString::fromLatin1(p.name);
    ExpectFoundInAnyCase(name, ResourceKind::Jpeg);
    EXPECT_EQ(JpegResourceImage(name).size(), QSize(p.width, p.height));
}

INSTANTIATE_TEST_SUITE_P(Named, JpegResource, testing::ValuesIn(JpegPictures), CaseName);

class GifResource : public testing::TestWithParam<Picture> {};

TEST_P(GifResource, AnimatesAtItsSizeOverATransparentBackground) {
    const Picture& p = GetParam();
    const QString name = QString::fromLatin1(p.name);
    ExpectFoundInAnyCase(name, ResourceKind::Gif);
    // The array is non-const because QBuffer takes a pointer to it. It and the buffer are declared
    // before the movie, so both outlive the movie that reads from them.
    QByteArray bytes = ResourceBytes(name, ResourceKind::Gif);
    QBuffer buffer(&bytes);
    QMovie movie(&buffer);
    ASSERT_TRUE(movie.isValid());
    // A single frame would be a still picture, not an animation.
    EXPECT_GE(movie.frameCount(), 2);
    for (int i = 0; i < movie.frameCount(); ++i) {
        // Each frame is reached directly by index, not by playing the movie.
        ASSERT_TRUE(movie.jumpToFrame(i));
        const QImage frame = movie.currentImage();
        ASSERT_EQ(frame.size(), QSize(p.width, p.height)) << "frame " << i;
        EXPECT_TRUE(frame.hasAlphaChannel());
        // The corners lie outside the figure, so the window background shows there.
        EXPECT_EQ(qAlpha(frame.pixel(0, 0)), 0) << "frame " << i;
        // Both top corners are checked. For the right corner x is width - 1, for example 123 for
        // "Man".
        EXPECT_EQ(qAlpha(frame.pixel(p.width - 1, 0)), 0) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Named, GifResource, testing::ValuesIn(Animations), CaseName);

TEST(ResourceList, EmbedsExactlyTheNamedResources) {
    // Collects a table's names and sorts them case-insensitively. The comparison below is exact
    // and order-sensitive, so ResourceNames must return names in that order, with nothing extra or
    // missing.
    auto names = [](const auto& table) {
        QStringList list;
        for (const auto& entry : table)
            list << QString::fromLatin1(entry.name);
        list.sort(Qt::CaseInsensitive);
        return list;
    };
    EXPECT_EQ(ResourceNames(ResourceKind::Png), names(PngPictures));
    EXPECT_EQ(ResourceNames(ResourceKind::Jpeg), names(JpegPictures));
    EXPECT_EQ(ResourceNames(ResourceKind::Gif), names(Animations));
    EXPECT_EQ(ResourceNames(ResourceKind::Wave), names(Sounds));
}

TEST(BlankPicture, IsFullyTransparentWhite) {
    // DecodePng gives four bytes per pixel in R, G, B, A order, so the 10 x 10 picture is 400
    // bytes.
    const PngPicture blank = DecodePng(ResourceBytes(QStringLiteral("GFree"), ResourceKind::Png));
    ASSERT_TRUE(blank.Ok());
    ASSERT_EQ(blank.rgba.size(), size_t(10 * 10 * 4));
    for (size_t i = 0; i < blank.rgba.size(); i += 4) {
        EXPECT_EQ(blank.rgba[i], 255);
        EXPECT_EQ(blank.rgba[i + 1], 255);
        EXPECT_EQ(blank.rgba[i + 2], 255);
        EXPECT_EQ(blank.rgba[i + 3], 0);
    }
}

TEST(FlagStrips, ShareTheNeutralFlagAndAvoidTheListsTransparentRed) {
    const char* strips[] = {"ILEuro", "ILAsia", "ILNAme", "ILSAme", "ILOcea", "ILAfri"};
    // The first 14 x 12 cell of the European strip is the reference neutral flag. Every strip must
    // begin with the same cell.
    const QImage neutral = PngResourceImage(QStringLiteral("ILEuro")).copy(0, 0, 14, 12);
    for (const char* strip : strips) {
        const QImage image = PngResourceImage(QString::fromLatin1(strip));
        EXPECT_EQ(image.copy(0, 0, 14, 12), neutral) << strip;
        int pureRed = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                pureRed += image.pixel(x, y) == qRgba(255, 0, 0, 255);
        EXPECT_EQ(pureRed, 0) << strip;
    }
}

// Every country of the table has a flag of its own: none shows the neutral "Unknown" flag, and
// no two entries of a continent share a picture.
TEST(FlagStrips, GiveEveryCountryItsOwnFlag) {
    // The counts must agree with the strip widths in PngPictures. For example, 49 European entries
    // give a strip 686 pixels wide.
    const struct {
        const char* strip;
        int count;
    } continents[] = {{"ILEuro", 49}, {"ILAsia", 52}, {"ILNAme", 36},
                      {"ILSAme", 15}, {"ILOcea", 24}, {"ILAfri", 55}};
    const QImage neutral = PngResourceImage(QStringLiteral("ILEuro")).copy(0, 0, 14, 12);
    for (const auto& continent : continents) {
        const QImage strip = PngResourceImage(QString::fromLatin1(continent.strip));
        ASSERT_EQ(strip.width(), 14 * continent.count) << continent.strip;
        QSet<QByteArray> seen;
        // Entry 0 is the neutral flag itself, so the checks start at entry 1.
        for (int entry = 1; entry < continent.count; ++entry) {
            const QImage flag =
                strip.copy(14 * entry, 0, 14, 12).convertToFormat(QImage::Format_ARGB32);
            EXPECT_NE(flag, neutral) << continent.strip << " entry " << entry;
            int opaque = 0;
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 14; ++x)
                    opaque += qAlpha(flag.pixel(x, y)) == 255;
            // Even the pennant fills half of its picture.
            EXPECT_GE(opaque, 14 * 12 / 3) << continent.strip << " entry " << entry;
            const QByteArray bytes(reinterpret_cast<const char*>(flag.constBits()),
                                   flag.sizeInBytes());
            // The set is rebuilt for each continent, so duplicates are caught only within one
            // strip.
            EXPECT_FALSE(seen.contains(bytes)) << continent.strip << " entry " << entry;
            seen.insert(bytes);
        }
    }
}

// ---------------------------------------------------------------- skinned button

struct RowTable {
    // These are the left and right end slices of one button height, plain or lit.
    const char* left;
    const char* right;
    // The colour table for the body rows, and its length.
    const ButtonRowColor* rows;
    size_t count;
    // The full button height, one more than the end slices are tall.
    int height;
    // When true, the table covers one more row than for a plain button.
    bool lit;
};

void PrintTo(const RowTable& t, std::ostream* os) {
    *os << t.left;
}

class ButtonRowTable : public testing::TestWithParam<RowTable> {};

TEST_P(ButtonRowTable, EqualsTheInnermostColumnOfBothEnds) {
    const RowTable& t = GetParam();
    // Normal buttons fill rows 1..H-4 with lines, lit ones rows 1..H-3.
    EXPECT_EQ(t.count, size_t(t.height - (t.lit ? 3 : 4)));
    const QImage left = PngResourceImage(QString::fromLatin1(t.left));
    const QImage right = PngResourceImage(QString::fromLatin1(t.right));
    // The slices are one pixel shorter than the button height, for example 29 for 30.
    ASSERT_EQ(left.height(), t.height - 1);
    for (size_t i = 0; i < t.count; ++i) {
        // Table entry 0 describes pixel row 1, so row 0 of the slice is never compared.
        const int y = int(i) + 1;
        const QRgb expected = qRgba(t.rows[i].r, t.rows[i].g, t.rows[i].b, 255);
        // The left slice's last column and the right slice's first column meet the body, so both
        // must show the table colour, fully opaque.
        EXPECT_EQ(left.pixel(left.width() - 1, y), expected) << "row " << y;
        EXPECT_EQ(right.pixel(0, y), expected) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heights, ButtonRowTable,
    testing::Values(
        RowTable{"R29_Left", "R29_Right", RowColors30.data(), RowColors30.size(), 30, false},
        RowTable{"R29_LeftL", "R29_RightL", RowColors30Lit.data(), RowColors30Lit.size(), 30, true},
        RowTable{"R44_Left", "R44_Right", RowColors45.data(), RowColors45.size(), 45, false},
        RowTable{"R44_LeftL", "R44_RightL", RowColors45Lit.data(), RowColors45Lit.size(), 45, true},
        RowTable{"R59_Left", "R59_Right", RowColors60.data(), RowColors60.size(), 60, false},
        RowTable{"R59_LeftL", "R59_RightL", RowColors60Lit.data(), RowColors60Lit.size(), 60,
                 true}),
    [](const testing::TestParamInfo<RowTable>& info) { return std::string(info.param.left); });

TEST(ButtonRowTable, ThirtyPixelBodyIsTheClassicProfile) {
    // A dark line, a bright highlight fading to red by row 14, then a red that grows brighter.
    const int expected[26][3] = {{18, 0, 0},      {132, 118, 118}, {222, 217, 217}, {208, 199, 199},
                                 {196, 181, 181}, {185, 163, 163}, {175, 144, 144}, {167, 128, 128},
                                 {160, 110, 110}, {153, 91, 91},   {149, 73, 73},   {145, 55, 55},
                                 {143, 37, 37},   {136, 9, 9},     {140, 0, 0},     {149, 0, 0},
                                 {158, 0, 0},     {167, 0, 0},     {176, 0, 0},     {184, 0, 0},
                                 {193, 0, 0},     {202, 0, 0},     {211, 0, 0},     {220, 0, 0},
                                 {229, 0, 0},     {237, 0, 0}};
    // This pins the plain 30-pixel table to literal values. The test above only ties the table to
    // the pictures, so this catches a matching change made to both.
    ASSERT_EQ(RowColors30.size(), 26u);
    for (size_t i = 0; i < 26; ++i) {
        EXPECT_EQ(RowColors30[i].r, expected[i][0]) << "row " << i + 1;
        EXPECT_EQ(RowColors30[i].g, expected[i][1]) << "row " << i + 1;
        EXPECT_EQ(RowColors30[i].b, expected[i][2]) << "row " << i + 1;
    }
}

// ---------------------------------------------------------------- sounds

struct Wave {
    // Each field keeps its 0 default unless a "fmt " chunk of at least 16 bytes is found. The
    // samples stay empty without a "data" chunk.
    int format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads the chunks of a RIFF WAVE image; fields stay 0 when a chunk is missing.
Wave ParseWave(const QByteArray& bytes) {
    Wave wave;
    // Reads a little-endian 16-bit value. u32 builds a 32-bit value from two of these, low half
    // first.
    auto u16 = [&](qsizetype at) {
        return int(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
    };
    auto u32 = [&](qsizetype at) {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    };
    // A file shorter than the 12-byte RIFF header, or with other tags, returns the empty Wave.
    if (bytes.size() < 12 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE")
        return wave;
    qsizetype at = 12;
    // Walks chunks of an 8-byte header (id, size) followed by a body. A chunk that claims more
    // bytes than remain ends the walk, keeping what was already read.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(at + 4);
        const qsizetype body = at + 8;
        if (body + size > bytes.size())
            break;
        // In the format body, channels are at +2, the sample rate at +4 and bits per sample at
        // +14.
        if (id == "fmt " && size >= 16) {
            wave.format = u16(body);
            wave.channels = u16(body + 2);
            wave.sampleRate = int(u32(body + 4));
            wave.bits = u16(body + 14);
        } else if (id == "data") {
            // Samples are always read as signed 16-bit pairs whatever the format says. An odd
            // trailing byte is dropped.
            for (qsizetype i = body; i + 1 < body + size; i += 2)
                wave.samples.push_back(std::int16_t(u16(i)));
        }
        // Chunk bodies are padded to an even length. For example, a 3-byte chunk at offset 12 puts
        // the next header at 12 + 8 + 3 + 1 = 24.
        at = body + size + (size & 1);
    }
    return wave;
}

// RMS of the loudest 30 ms, as a fraction of full scale.
double Loudness(const Wave& wave) {
    // Thirty milliseconds of interleaved samples, counting all channels: 22050 Hz mono gives 661,
    // and 44100 Hz stereo gives 2646.
    const size_t window = size_t(wave.sampleRate * wave.channels * 3 / 100);
    double loudest = 0;
    // Windows advance by a sixth of their length, so they overlap and a peak is not split between
    // two of them. A sound shorter than one window yields 0.
    for (size_t start = 0; start + window <= wave.samples.size(); start += window / 6) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += double(wave.samples[i]) * wave.samples[i];
        // This is the RMS of the window relative to 32768, the magnitude of the most negative
        // 16-bit sample.
        loudest = std::max(loudest, std::sqrt(sum / double(window)) / 32768.0);
    }
    return loudest;
}

class WaveResource : public testing::TestWithParam<Sound> {};

TEST_P(WaveResource, IsShortPcmWithoutClicksAtItsEnds) {
    const Sound& s = GetParam();
    const QString name = QString::fromLatin1(s.name);
    ExpectFoundInAnyCase(name, ResourceKind::Wave);
    const Wave wave = ParseWave(ResourceBytes(name, ResourceKind::Wave));
    EXPECT_EQ(wave.format, 1) << "PCM";
    EXPECT_EQ(wave.bits, 16);
    ASSERT_GT(wave.sampleRate, 0);
    ASSERT_GE(wave.channels, 1);
    ASSERT_FALSE(wave.samples.empty());
    // The duration is the sample count divided by samples per second over all channels. For
    // example, 1764 samples at 22050 Hz mono is exactly 80 ms, which fails the 80 ms limit of
    // WZv2.
    const double ms = 1000.0 * double(wave.samples.size()) / (wave.sampleRate * wave.channels);
    EXPECT_LT(ms, s.maxMs);
    // 328 is about 1 % of full scale (32768 / 100 = 327.68), so a sound must start and end close
    // to zero.
    EXPECT_LE(std::abs(wave.samples.front()), 328) << "starts at silence";
    EXPECT_LE(std::abs(wave.samples.back()), 328) << "ends at silence";
}

INSTANTIATE_TEST_SUITE_P(Named, WaveResource, testing::ValuesIn(Sounds),
                         [](const testing::TestParamInfo<Sound>& info) {
                             return std::string(info.param.name);
                         });

TEST(Sounds, AreEquallyLoud) {
    std::vector<double> levels;
    for (const Sound& s : Sounds)
        levels.push_back(
            Loudness(ParseWave(ResourceBytes(QString::fromLatin1(s.name), ResourceKind::Wave))));
    const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
    // A silent sound would make the ratio below a division by zero, so this stops first.
    ASSERT_GT(*quietest, 0.0);
    // For example, levels of 0.10 and 0.118 differ by 20 * log10(1.18), about 1.44 dB, which
    // passes.
    EXPECT_LT(20 * std::log10(*loudest / *quietest), 1.5) << "dB between the loudest and quietest";
}

// ---------------------------------------------------------------- fonts

TEST(Fonts, EmbeddedFilesLoadAsTheirFamilies) {
    const struct {
        const char* file;
        const char* family;
    } fonts[] = {
        {"ComicNeue-Regular.otf", "Comic Neue"},
        {"ComicNeue-Bold.otf", "Comic Neue"},
        {"ComicNeue-Italic.otf", "Comic Neue"},
        {"ComicNeue-BoldItalic.otf", "Comic Neue"},
        {"LiberationSans-Regular.ttf", "Liberation Sans"},
        {"LiberationSans-Bold.ttf", "Liberation Sans"},
        {"LiberationSans-Italic.ttf", "Liberation Sans"},
        {"LiberationSans-BoldItalic.ttf", "Liberation Sans"},
        {"DejaVuSans.ttf", "DejaVu Sans"},
        {"DejaVuSans-Bold.ttf", "DejaVu Sans"},
    };
    for (const auto& font : fonts) {
        // The fonts are read from the Qt resource folder, not from the file system.
        QFile file(QStringLiteral(":/res/fonts/") + QString::fromLatin1(font.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << font.file;
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
        // addApplicationFontFromData gives -1 when the data is not a usable font.
        ASSERT_GE(id, 0) << font.file;
        EXPECT_TRUE(
            QFontDatabase::applicationFontFamilies(id).contains(QString::fromLatin1(font.family)))
            << font.file;
    }
}

} // namespace
