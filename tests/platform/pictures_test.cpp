/*
 * Builds PNG files chunk by chunk with zlib and JPEG files with libjpeg, then checks that the
 * platform decoders turn them into pictures and Qt images. For PNG, a PngFixture goes through
 * RawRows, which calls PackRow for each row or interlace pass. Compress and MakePng then wrap the
 * result in signature, IHDR, optional PLTE/tRNS, IDAT and IEND chunks. PngCase pairs a fixture
 * with the colour type, alpha flag and RGBA bytes expected from DecodePng. Further tests cover
 * encode/decode round trips, every truncation of a valid file and hand-corrupted headers or data,
 * all of which must fail with an empty picture. JPEG fixtures are two flat 8 x 8 blocks, and
 * colours are compared with a small tolerance because JPEG is lossy.
 */
#include "platform/pictures.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace {

// ---- PNG fixtures, written chunk by chunk so every colour type and depth can be made ----

void PutBe32(std::string& out, std::uint32_t v) {
    // PNG integers are big-endian, so the most significant byte goes first; 13 becomes the bytes
    // 00 00 00 0D.
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// A chunk is the data length, the four-letter type, the data, then a CRC-32 taken over type and
// data but not over the length.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBe32(out, std::uint32_t(data.size()));
    // Exactly four characters are taken from type, so callers must pass a four-letter chunk name.
    std::string body = std::string(type, 4) + data;
    out += body;
    PutBe32(out, std::uint32_t(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// pixels holds width * height entries in row-major order, each with as many samples as the colour
// type needs (one for gray or palette index, four for RGBA).
struct PngFixture {
    int width;
    int height;
    int colorType; // as in the file
    int depth;
    std::vector<std::vector<int>> pixels; // samples of each pixel, row by row
    std::string palette = {};             // PLTE data
    std::string transparency = {};        // tRNS data
    bool interlaced = false;
    // A non-empty idat is written verbatim, so a test can pair a valid header with broken, short
    // or mismatched pixel data.
    std::string idat = {}; // replaces the compressed pixels when set
};

// Packs the samples of the given pixels of one row (filter byte 0 first).
std::string PackRow(const PngFixture& s, const std::vector<const std::vector<int>*>& row) {
    // Every row starts with filter type 0, which means the bytes are stored unfiltered.
    std::string out(1, '\0');
    int bitPos = 0;
    unsigned char acc = 0;
    for (const auto* pixel : row) {
        for (int sample : *pixel) {
            if (s.depth == 16) {
                out += char(sample >> 8);
                out += char(sample);
            } else if (s.depth == 8) {
                out += char(sample);
            } else {
                // Depths below 8 are packed most significant bits first: at depth 2 the samples 2,
                // 0, 1 give 0x80, then nothing, then 0x04, for one byte 0x84.
                acc |= (unsigned char)(sample << (8 - s.depth - bitPos));
                bitPos += s.depth;
                if (bitPos == 8) {
                    out += char(acc);
                    acc = 0;
                    bitPos = 0;
                }
            }
        }
    }
    // A partly filled last byte is still written, with its unused low bits left zero, so each row
    // ends on a byte boundary.
    if (bitPos > 0)
        out += char(acc);
    return out;
}

std::string Compress(const std::string& raw) {
    // compressBound gives the worst-case size, and compress overwrites packedSize with the real
    // length, which the resize then keeps.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
             reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    packed.resize(packedSize);
    return packed;
}

// The filtered (filter 0) pixel rows, pass by pass when interlaced.
std::string RawRows(const PngFixture& s) {
    std::string raw;
    auto pixelAt = [&](int x, int y) { return &s.pixels[size_t(y * s.width + x)]; };
    if (!s.interlaced) {
        for (int y = 0; y < s.height; ++y) {
            std::vector<const std::vector<int>*> row;
            for (int x = 0; x < s.width; ++x)
                row.push_back(pixelAt(x, y));
            raw += PackRow(s, row);
        }
    } else {
        // These are the Adam7 pass origins and steps in x and y, for seven passes over 8 x 8
        // tiles.
        const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
        const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
        for (int pass = 0; pass < 7; ++pass) {
            for (int y = y0[pass]; y < s.height; y += dy[pass]) {
                std::vector<const std::vector<int>*> row;
                for (int x = x0[pass]; x < s.width; x += dx[pass])
                    row.push_back(pixelAt(x, y));
                // A pass with no pixels in a row writes no bytes, not even a filter byte; for the
                // 3 x 2 Interlaced case only passes 0, 3, 5 and 6 add rows, holding pixels 1, 3, 2
                // and then 4, 5, 6.
                if (!row.empty())
                    raw += PackRow(s, row);
            }
        }
    }
    return raw;
}

QByteArray MakePng(const PngFixture& s) {
    // A fixture with its own idat skips RawRows entirely, so its pixels need not match its width,
    // height or depth.
    std::string packed = s.idat.empty() ? Compress(RawRows(s)) : s.idat;

    // The eight-byte PNG signature is built with an explicit length because it contains a
    // zero-free but non-text byte sequence that must be kept whole.
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBe32(header, std::uint32_t(s.width));
    PutBe32(header, std::uint32_t(s.height));
    header += char(s.depth);
    header += char(s.colorType);
    // Compression method and filter method are both 0, the only values PNG defines.
    header += std::string(2, '\0');
    header += char(s.interlaced ? 1 : 0);
    PutChunk(out, "IHDR", header);
    // PLTE and tRNS are written before IDAT, as PNG requires, and only when the fixture sets them.
    if (!s.palette.empty())
        PutChunk(out, "PLTE", s.palette);
    if (!s.transparency.empty())
        PutChunk(out, "tRNS", s.transparency);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", "");
    return QByteArray(out.data(), qsizetype(out.size()));
}

// Turns a list of numbers into raw bytes, so palettes and tRNS data can be written as plain
// integers.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

struct PngCase {
    const char* name;
    PngFixture fixture;
    PngColorType colorType;
    bool hasAlpha;
    std::vector<std::uint8_t> rgba; // expected, 4 bytes a pixel
};

// Lets gtest print only the case name in failure messages instead of dumping the whole struct.
void PrintTo(const PngCase& c, std::ostream* os) {
    *os << c.name;
}

class PngDecodeTest : public testing::TestWithParam<PngCase> {};

// Checks the decoded header fields and RGBA bytes first, then that ToImage gives an ARGB32 image
// carrying exactly the same colours.
TEST_P(PngDecodeTest, ExpandsToEightBitRgba) {
    const PngCase& c = GetParam();
    PngPicture picture = DecodePng(MakePng(c.fixture));
    ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
    EXPECT_EQ(picture.width, c.fixture.width);
    EXPECT_EQ(picture.height, c.fixture.height);
    EXPECT_EQ(picture.colorType, c.colorType);
    EXPECT_EQ(picture.hasAlpha, c.hasAlpha);
    EXPECT_EQ(picture.rgba, c.rgba);

    QImage image = picture.ToImage();
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(c.fixture.width, c.fixture.height));
    // The linear index i maps to x = i % width and y = i / width, matching the row-major order of
    // rgba.
    for (int i = 0; i < c.fixture.width * c.fixture.height; ++i) {
        QRgb expected =
            qRgba(c.rgba[i * 4], c.rgba[i * 4 + 1], c.rgba[i * 4 + 2], c.rgba[i * 4 + 3]);
        EXPECT_EQ(image.pixel(i % c.fixture.width, i / c.fixture.width), expected) << "pixel " << i;
    }
}

// Expected bytes show the scaling rules: a 4-bit 3 becomes 3 * 255 / 15 = 51, a 1-bit 1 becomes
// 255, and 16-bit samples keep their high byte, so 0x8080 gives 128. A gray tRNS value of 200
// makes only the pixel equal to 200 transparent, and a palette tRNS shorter than the palette
// leaves later entries opaque.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngDecodeTest,
    testing::Values(
        PngCase{"Gray8",
                {2, 1, 0, 8, {{0}, {200}}},
                PngColorType::Gray,
                false,
                {0, 0, 0, 255, 200, 200, 200, 255}},
        PngCase{"Gray1",
                {3, 1, 0, 1, {{1}, {0}, {1}}},
                PngColorType::Gray,
                false,
                {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}},
        PngCase{"Gray4",
                {2, 1, 0, 4, {{15}, {3}}},
                PngColorType::Gray,
                false,
                {255, 255, 255, 255, 51, 51, 51, 255}},
        PngCase{"Gray16",
                {2, 1, 0, 16, {{0xffff}, {0x8080}}},
                PngColorType::Gray,
                false,
                {255, 255, 255, 255, 128, 128, 128, 255}},
        PngCase{"GrayTransparentValue",
                {2, 1, 0, 8, {{200}, {7}}, "", Bytes({0, 200})},
                PngColorType::Gray,
                true,
                {200, 200, 200, 0, 7, 7, 7, 255}},
        PngCase{"GrayAlpha8",
                {1, 1, 4, 8, {{10, 20}}},
                PngColorType::GrayAlpha,
                true,
                {10, 10, 10, 20}},
        PngCase{"Rgb8", {1, 1, 2, 8, {{1, 2, 3}}}, PngColorType::Rgb, false, {1, 2, 3, 255}},
        PngCase{"Rgb16",
                {1, 1, 2, 16, {{0xffff, 0, 0x8080}}},
                PngColorType::Rgb,
                false,
                {255, 0, 128, 255}},
        PngCase{"RgbTransparentColour",
                {2, 1, 2, 8, {{1, 2, 3}, {1, 2, 4}}, "", Bytes({0, 1, 0, 2, 0, 3})},
                PngColorType::Rgb,
                true,
                {1, 2, 3, 0, 1, 2, 4, 255}},
        PngCase{"Palette8WithAlpha",
                {2, 1, 3, 8, {{0}, {1}}, Bytes({10, 20, 30, 40, 50, 60}), Bytes({0x80})},
                PngColorType::Palette,
                true,
                {10, 20, 30, 0x80, 40, 50, 60, 255}},
        PngCase{"Palette2",
                {3, 1, 3, 2, {{2}, {0}, {1}}, Bytes({1, 1, 1, 2, 2, 2, 3, 3, 3})},
                PngColorType::Palette,
                false,
                {3, 3, 3, 255, 1, 1, 1, 255, 2, 2, 2, 255}},
        PngCase{
            "RgbAlpha8", {1, 1, 6, 8, {{9, 8, 7, 6}}}, PngColorType::RgbAlpha, true, {9, 8, 7, 6}},
        PngCase{"RgbAlpha16",
                {1, 1, 6, 16, {{0xffff, 0, 0x8080, 0}}},
                PngColorType::RgbAlpha,
                true,
                {255, 0, 128, 0}},
        PngCase{
            "Interlaced",
            {3,
             2,
             2,
             8,
             {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}},
             "",
             "",
             true},
            PngColorType::Rgb,
            false,
            {1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255, 5, 5, 5, 255, 6, 6, 6, 255}}),
    [](const testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

// Each pixel gets different red, green, blue and alpha values, so swapped channels or
// premultiplied alpha would show up in a round trip; at x = 4, y = 2 they are 200, 200, 95, 242,
// all within 0..255.
QImage SampleImage() {
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 50, y * 100, 255 - x * 40, x * 60 + y));
    return image;
}

// The decoded image must equal the original exactly, which fails if alpha is premultiplied
// anywhere between FromImage, EncodePng, DecodePng and ToImage.
TEST(Png, EncodeDecodeRoundTripKeepsStraightAlpha) {
    QImage original = SampleImage();
    PngPicture picture = PngPicture::FromImage(original);
    ASSERT_TRUE(picture.Ok());
    QByteArray file = EncodePng(picture);
    ASSERT_FALSE(file.isEmpty());

    PngPicture decoded = DecodePng(file);
    ASSERT_TRUE(decoded.Ok()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.colorType, PngColorType::RgbAlpha);
    EXPECT_TRUE(decoded.hasAlpha);
    EXPECT_EQ(decoded.rgba, picture.rgba);
    EXPECT_EQ(decoded.ToImage(), original);
}

// An RGB32 image has no alpha channel, so FromImage must fill each fourth byte with 255.
TEST(Png, FromImageWithoutAlphaIsOpaque) {
    QImage opaque(2, 2, QImage::Format_RGB32);
    opaque.fill(qRgb(10, 20, 30));
    PngPicture picture = PngPicture::FromImage(opaque);
    ASSERT_TRUE(picture.Ok());
    const std::vector<std::uint8_t> expected{10, 20, 30, 255, 10, 20, 30, 255,
                                             10, 20, 30, 255, 10, 20, 30, 255};
    EXPECT_EQ(picture.rgba, expected);
}

TEST(Png, InconsistentPictureIsNotEncoded) {
    // A null image gives a picture that is not Ok.
    EXPECT_FALSE(PngPicture::FromImage(QImage()).Ok());
    PngPicture picture = PngPicture::FromImage(SampleImage());
    // Removing one byte makes rgba disagree with width * height * 4, so neither encoding nor
    // conversion to an image may succeed.
    picture.rgba.pop_back();
    EXPECT_TRUE(EncodePng(picture).isEmpty());
    EXPECT_TRUE(picture.ToImage().isNull());
}

TEST(Png, EveryTruncationIsAnError) {
    QByteArray file = EncodePng(PngPicture::FromImage(SampleImage()));
    ASSERT_TRUE(DecodePng(file).Ok());
    // Every prefix shorter than the whole file is tried, from empty up to one byte short, and none
    // may leave pixels behind.
    for (qsizetype length = 0; length < file.size(); ++length) {
        PngPicture picture = DecodePng(file.left(length));
        EXPECT_FALSE(picture.Ok()) << "cut at " << length;
        EXPECT_TRUE(picture.rgba.empty());
        EXPECT_TRUE(picture.ToImage().isNull());
    }
}

// The array is taken by value, so each corrupted copy leaves the good file untouched.
QByteArray WithByte(QByteArray bytes, qsizetype at, char value) {
    bytes[at] = value;
    return bytes;
}

TEST(Png, CorruptDataIsAnError) {
    PngFixture fixture{2, 2, 2, 8, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    QByteArray good = MakePng(fixture);
    ASSERT_TRUE(DecodePng(good).Ok());
    // IHDR data starts after the 8-byte signature and the chunk's 8-byte length and type. IDAT
    // data starts after those, the 25-byte IHDR chunk (13 data bytes plus 12), and IDAT's own
    // length and type.
    const qsizetype ihdrData = 8 + 8, idatData = 8 + 25 + 8;

    PngFixture zeroWidth = fixture;
    zeroWidth.width = 0;
    // The compressed 2 x 2 pixels are kept, so only the zero width in the header is wrong.
    zeroWidth.idat = Compress(RawRows(fixture));
    PngFixture huge = fixture;
    huge.width = huge.height = 30000; // claims 900 million pixels, holds four
    huge.idat = zeroWidth.idat;
    PngFixture badDepth = fixture;
    badDepth.depth = 5;
    PngFixture notDeflate = fixture;
    notDeflate.idat = std::string(20, 'x');
    PngFixture shortPixels = fixture; // one row of two
    // A filter byte plus six samples is exactly one row of two RGB pixels, half of what a 2 x 2
    // image needs.
    shortPixels.idat = Compress(Bytes({0, 1, 2, 3, 4, 5, 6}));

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a PNG", QByteArray("GIF89a\x01\x00\x01\x00", 10)},
        {"header checksum", WithByte(good, ihdrData + 3, 3)},
        {"pixel data checksum", WithByte(good, idatData + 1, char(0xff))},
        {"pixel data not deflated", MakePng(notDeflate)},
        {"pixel data too short", MakePng(shortPixels)},
        {"zero width", MakePng(zeroWidth)},
        {"bit depth", MakePng(badDepth)},
        {"too large", MakePng(huge)},
    };
    for (const auto& c : cases) {
        PngPicture picture = DecodePng(c.bytes);
        EXPECT_FALSE(picture.Ok()) << c.name;
        // A failed decode must also report width 0, not the width read from the header.
        EXPECT_EQ(picture.width, 0) << c.name;
    }
}

// ---- JPEG fixtures, written with libjpeg ----

struct JpegFixture {
    int width;
    int height;
    J_COLOR_SPACE space; // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK (stored the Adobe way, inverted)
    std::vector<unsigned char> samples;
};

QByteArray MakeJpeg(const JpegFixture& s) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // jpeg_mem_dest allocates the output buffer with malloc and sets its size, so it is copied
    // into the QByteArray and then released with std::free.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = JDIMENSION(s.width);
    cinfo.image_height = JDIMENSION(s.height);
    // One component for gray, four for CMYK and three otherwise; libjpeg reads this many bytes per
    // pixel from each row.
    cinfo.input_components = s.space == JCS_GRAYSCALE ? 1 : s.space == JCS_CMYK ? 4 : 3;
    cinfo.in_color_space = s.space;
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps the decoded colours within the tolerance used by Near.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const int rowSize = s.width * cinfo.input_components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // Each row starts next_scanline * rowSize bytes into the samples; const_cast is needed
        // only because libjpeg takes a non-const row pointer.
        JSAMPROW row = const_cast<JSAMPROW>(s.samples.data() + cinfo.next_scanline * rowSize);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// 16 x 8: left half one colour, right half another (8 x 8 blocks keep JPEG exact enough).
JpegFixture TwoBlocks(J_COLOR_SPACE space, std::vector<unsigned char> left,
                      std::vector<unsigned char> right) {
    // Every row repeats the left sample tuple for x 0..7 and the right one for x 8..15, so each
    // half fills a whole 8 x 8 JPEG block.
    JpegFixture s{16, 8, space, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (unsigned char v : x < 8 ? left : right)
                s.samples.push_back(v);
    return s;
}

// Alpha is ignored, and each colour channel may differ by up to 6 to allow for JPEG rounding.
bool Near(QRgb actual, QRgb expected) {
    const int tolerance = 6;
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

TEST(Jpeg, DecodesColourSpacesToRgb) {
    const struct {
        const char* name;
        JpegFixture fixture;
        QRgb left;
        QRgb right;
    } cases[] = {
        {"rgb", TwoBlocks(JCS_RGB, {200, 30, 40}, {20, 180, 250}), qRgb(200, 30, 40),
         qRgb(20, 180, 250)},
        {"gray", TwoBlocks(JCS_GRAYSCALE, {30}, {220}), qRgb(30, 30, 30), qRgb(220, 220, 220)},
        // Inverted CMYK: red is C=0 M=Y=255 K=0, stored as 255,0,0,255.
        {"cmyk", TwoBlocks(JCS_CMYK, {255, 0, 0, 255}, {255, 255, 255, 127}), qRgb(255, 0, 0),
         qRgb(127, 127, 127)},
    };
    for (const auto& c : cases) {
        JpegPicture picture = DecodeJpeg(MakeJpeg(c.fixture));
        ASSERT_TRUE(picture.Ok()) << c.name << ": " << picture.error.toStdString();
        EXPECT_EQ(picture.width, 16) << c.name;
        EXPECT_EQ(picture.height, 8) << c.name;
        QImage image = picture.ToImage();
        ASSERT_EQ(image.format(), QImage::Format_RGB32) << c.name;
        ASSERT_EQ(image.size(), QSize(16, 8)) << c.name;
        // Points (3, 4) and (12, 4) lie inside each block, away from the boundary where the two
        // colours can bleed into each other.
        EXPECT_PRED2(Near, image.pixel(3, 4), c.left) << c.name;
        EXPECT_PRED2(Near, image.pixel(12, 4), c.right) << c.name;
    }
}

TEST(Jpeg, ReadsWhatQtWrites) {
    QImage source(24, 16, QImage::Format_RGB32);
    source.fill(qRgb(0, 128, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt's own JPEG writer checks that the decoder handles files it did not produce itself.
    ASSERT_TRUE(source.save(&buffer, "JPG", 95));
    JpegPicture picture = DecodeJpeg(bytes);
    ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
    EXPECT_EQ(picture.image.size(), QSize(24, 16));
    EXPECT_PRED2(Near, picture.image.pixel(10, 10), qRgb(0, 128, 255));
}

TEST(Jpeg, EveryTruncationIsAnError) {
    QByteArray file = MakeJpeg(TwoBlocks(JCS_RGB, {200, 30, 40}, {20, 180, 250}));
    ASSERT_TRUE(DecodeJpeg(file).Ok());
    for (qsizetype length = 0; length < file.size(); ++length) {
        JpegPicture picture = DecodeJpeg(file.left(length));
        EXPECT_FALSE(picture.Ok()) << "cut at " << length;
        EXPECT_TRUE(picture.image.isNull());
    }
}

// Finds the first 0xFF byte followed by the marker code, or -1 if there is none; the callers'
// ASSERT_GT checks reject -1.
qsizetype MarkerAt(const QByteArray& file, unsigned char marker) {
    return file.indexOf(QByteArray("\xff", 1) + char(marker));
}

TEST(Jpeg, CorruptDataIsAnError) {
    QByteArray good = MakeJpeg(TwoBlocks(JCS_RGB, {200, 30, 40}, {20, 180, 250}));
    ASSERT_TRUE(DecodeJpeg(good).Ok());
    const qsizetype sof = MarkerAt(good, 0xc0);
    const qsizetype sos = MarkerAt(good, 0xda);
    ASSERT_GT(sof, 0);
    ASSERT_GT(sos, sof);

    QByteArray zeroHeight = good;
    // In the start-of-frame segment, marker and length take four bytes and precision one, so
    // height is at +5..+6 and width at +7..+8, both big-endian.
    zeroHeight[sof + 5] = 0;
    zeroHeight[sof + 6] = 0;
    QByteArray huge = good; // 60000 x 60000 claimed
    huge[sof + 5] = huge[sof + 7] = char(0xea);
    huge[sof + 6] = huge[sof + 8] = char(0x60);
    QByteArray endInsideScan = good; // an end marker in the middle of the image data
    // These bytes are written inside the entropy-coded data that follows the start-of-scan marker,
    // which ends the file mid-image.
    endInsideScan[sos + 20] = char(0xff);
    endInsideScan[sos + 21] = char(0xd9);
    // The file keeps its headers and tables up to the frame header, then ends at once with an
    // end-of-image marker.
    QByteArray noImage = good.left(sof) + QByteArray("\xff\xd9", 2);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a JPEG", EncodePng(PngPicture::FromImage(SampleImage()))},
        {"garbage after start", QByteArray("\xff\xd8") + QByteArray(200, 'x')},
        {"zero height", zeroHeight},
        {"too large", huge},
        {"end marker inside the image data", endInsideScan},
        {"tables only", noImage},
    };
    for (const auto& c : cases) {
        JpegPicture picture = DecodeJpeg(c.bytes);
        EXPECT_FALSE(picture.Ok()) << c.name;
        EXPECT_TRUE(picture.image.isNull()) << c.name;
    }
}

TEST(Jpeg, DecodesFromFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(MakeJpeg(TwoBlocks(JCS_RGB, {10, 20, 30}, {40, 50, 60})));
    file.close();

    JpegPicture picture = DecodeJpegFile(path);
    ASSERT_TRUE(picture.Ok()) << picture.error.toStdString();
    EXPECT_EQ(picture.width, 16);

    // The error text for a file that cannot be read must include the file name.
    JpegPicture missing = DecodeJpegFile(dir.filePath(QStringLiteral("none.jpg")));
    EXPECT_FALSE(missing.Ok());
    EXPECT_TRUE(missing.error.contains(QStringLiteral("none.jpg")));
}

} // namespace
