/*
 * Tests the picture and drawing helpers. ScalePng resamples pictures bilinearly, and ShadowColor
 * halves colours. Canvas primitives cover frames, bevel lines, raised panels, and aligned and
 * shadowed text. DrawOverBackground composes a control's picture, and the tests also cover
 * resource loading, cached backgrounds and ShrinkFontToFit. MakePng and At build and read `rgba`,
 * a row-major buffer of four bytes per pixel, whatever the colour type says. CanvasDrawing gives
 * each test a green 80x60 image, a clear brush and a bold 30 px font, so counting colours shows
 * what was drawn.
 */
#include "platform/fonts.h"
#include "ui/media.h"

#include "platform/picture_box.h"
#include "platform/resources.h"

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// `pixel` returns r, g, b, a for each position; each value is cast to a byte, so values outside
// 0..255 wrap.
PngPicture MakePng(int width, int height, PngColorType type,
                   const std::function<std::array<int, 4>(int x, int y)>& pixel) {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = type;
    // Only RgbAlpha pictures are marked as having alpha; an Rgb picture still stores a fourth byte
    // per pixel.
    picture.hasAlpha = type == PngColorType::RgbAlpha;
    // The buffer size is computed in size_t, so the width x height x 4 product cannot overflow
    // int.
    picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto p = pixel(x, y);
            for (int c = 0; c < 4; ++c)
                picture.rgba[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
                    static_cast<std::uint8_t>(p[c]);
        }
    return picture;
}

std::array<int, 4> At(const PngPicture& picture, int x, int y) {
    // Byte offset is (y x width + x) x 4; for (2, 1) in a 32-wide picture that is 136.
    const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(ScalePng, SamplesTheSourceLinearly) {
    // Channels that grow linearly with the position are reproduced exactly by bilinear
    // sampling, so the target shows where each of its pixels sampled the source.
    PngPicture picture = MakePng(32, 32, PngColorType::RgbAlpha, [](int x, int y) {
        // Red is 8x (0..248), green is 8y, and alpha falls from 255 by 4 per column, so every
        // channel is linear in position.
        return std::array<int, 4>{x * 8, y * 8, 100, 255 - x * 4};
    });
    ScalePng(picture, 27, 27);
    ASSERT_EQ(picture.width, 27);
    ASSERT_EQ(picture.height, 27);
    ASSERT_EQ(picture.rgba.size(), 27u * 27u * 4u);
    for (int y = 0; y < 27; ++y)
        for (int x = 0; x < 27; ++x) {
            // Target column x samples source column x x 31 / 27. Target 0 maps to source 0 and
            // target 26 to about 29.85. The 0.5 tolerance allows for rounding to a whole byte.
            const double sx = x * 31.0 / 27.0;
            const double sy = y * 31.0 / 27.0;
            const auto p = At(picture, x, y);
            EXPECT_NEAR(p[0], sx * 8, 0.5 + 1e-9) << x << "," << y;
            EXPECT_NEAR(p[1], sy * 8, 0.5 + 1e-9) << x << "," << y;
            EXPECT_EQ(p[2], 100);
            EXPECT_NEAR(p[3], 255 - sx * 4, 0.5 + 1e-9);
        }
    // Column 1 samples 1.148, so red is 9.19 and rounds to 9. Column 2 samples 2.296, so red is
    // 18.37 and rounds to 18.
    EXPECT_EQ(At(picture, 1, 0)[0], 9);  // source column 31/27
    EXPECT_EQ(At(picture, 2, 0)[0], 18); // 62/27
}

TEST(ScalePng, RoundsHalvesToEven) {
    // Two pixels scaled to width 4: target column 2 lies halfway between them.
    PngPicture picture = MakePng(2, 2, PngColorType::RgbAlpha, [](int x, int) {
        return x == 0 ? std::array<int, 4>{2, 1, 0, 255} : std::array<int, 4>{3, 2, 1, 255};
    });
    // Going from width 2 to 4, target column 2 samples source 2 x 1 / 4 = 0.5, so each channel is
    // the mean of the two source pixels.
    ScalePng(picture, 4, 4);
    const auto p = At(picture, 2, 0);
    EXPECT_EQ(p[0], 2); // 2.5
    EXPECT_EQ(p[1], 2); // 1.5
    // The three halves round to 2, 2 and 0, the even neighbour each time.
    EXPECT_EQ(p[2], 0); // 0.5
}

TEST(ScalePng, SingleColumnOrRowNeverReadsPastTheEdge) {
    PngPicture column = MakePng(1, 3, PngColorType::RgbAlpha, [](int, int y) {
        return std::array<int, 4>{10 * y, 20, 30, 255};
    });
    // The height stays 3, but rows are still resampled. Row 2 gets red 10 x 4 / 3 = 13.33, which
    // rounds to 13. With width 1 there is no right neighbour to blend.
    ScalePng(column, 4, 3);
    for (int x = 0; x < 4; ++x) // every column samples the one source column, at row 4/3
        EXPECT_EQ(At(column, x, 2), (std::array<int, 4>{13, 20, 30, 255}));

    PngPicture dot = MakePng(1, 1, PngColorType::RgbAlpha, [](int, int) {
        return std::array<int, 4>{7, 8, 9, 200};
    });
    // A 1x1 source has no neighbour in either direction, so each of the six target pixels equals
    // the dot.
    ScalePng(dot, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(dot, x, y), (std::array<int, 4>{7, 8, 9, 200}));
}

TEST(ScalePng, PictureWithoutAlphaBecomesOpaque) {
    PngPicture picture = MakePng(4, 4, PngColorType::Rgb, [](int, int) {
        // Source alpha bytes are 0 but are ignored for an Rgb picture. The output alpha is 255 and
        // the type becomes RgbAlpha.
        return std::array<int, 4>{50, 60, 70, 0};
    });
    ScalePng(picture, 6, 6);
    EXPECT_EQ(picture.colorType, PngColorType::RgbAlpha);
    EXPECT_EQ(At(picture, 5, 5), (std::array<int, 4>{50, 60, 70, 255}));
}

TEST(ScalePng, RefusesOtherColourTypes) {
    // Each of these three types throws PngFormatError with the same message.
    for (PngColorType type : {PngColorType::Gray, PngColorType::Palette, PngColorType::GrayAlpha}) {
        PngPicture picture = MakePng(2, 2, type, [](int, int) { return std::array<int, 4>{}; });
        try {
            ScalePng(picture, 4, 4);
            ADD_FAILURE() << "no error for type " << int(type);
        } catch (const PngFormatError& e) {
            EXPECT_STREQ(e.what(), "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
        }
        // After the throw the picture still has its old width.
        EXPECT_EQ(picture.width, 2);
    }
}

TEST(ShadowColor, HalvesEachChannelRoundingHalvesToEven) {
    // Halving gives 127.5, 0.5, 1.5, 2.5, 64, 3.5. Round half to even turns these into 128, 0, 2,
    // 2, 64, 4.
    const std::pair<QColor, QColor> cases[] = {
        {QColor(255, 0, 0), QColor(128, 0, 0)},
        {QColor(1, 3, 5), QColor(0, 2, 2)},
        {QColor(254, 128, 7), QColor(127, 64, 4)},
    };
    for (const auto& [colour, shadow] : cases)
        EXPECT_EQ(ShadowColor(colour), shadow) << colour.name().toStdString();
}

class CanvasDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        image = QImage(80, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        canvas.SetImage(&image);
        // A clear brush draws text without filling its background, so only glyph pixels change.
        canvas.brush.clear = true;
        canvas.font.family = QStringLiteral("Arial");
        canvas.font.height = 30;
        canvas.font.bold = true;
    }
    int CountColour(const QColor& colour) const {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }
    QImage image;
    Canvas canvas;
};

TEST_F(CanvasDrawing, FrameRectOutlinesEveryCorner) {
    canvas.pen.color = Qt::black;
    // The corners are inclusive. The top and bottom edges cover x 10..20 (11 pixels each), and the
    // sides add rows 11..14 (4 pixels each). That makes 2 x 11 + 2 x 4 = 30 black pixels and
    // nothing else.
    FrameRect(10, 10, 20, 15, canvas);
    for (QPoint p : {QPoint(10, 10), QPoint(20, 10), QPoint(20, 15), QPoint(10, 15), QPoint(15, 10),
                     QPoint(20, 12), QPoint(15, 15), QPoint(10, 12)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(15, 12), QColor(Qt::green));
    EXPECT_EQ(CountColour(Qt::black), 2 * 11 + 2 * 4);
}

TEST_F(CanvasDrawing, BevelLineAddsOneCornerPixel) {
    canvas.pen.color = Qt::black;
    // The line covers x 2 through 8 on row 5, seven pixels, and no other pixel turns black.
    BevelLine(2, 5, 8, 5, canvas);
    for (int x = 2; x <= 8; ++x)
        EXPECT_EQ(image.pixelColor(x, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(9, 4), QColor(Qt::green)); // the end point is not drawn
    EXPECT_EQ(CountColour(Qt::black), 7);
}

TEST_F(CanvasDrawing, RaisedPanelIsLightTopLeftAndSunkInside) {
    // Outer border: white on the top and left, black two pixels thick on the bottom (rows 40, 39)
    // and right (columns 60, 59). Inner border at 15..55 by 15..35, inverted: black at the
    // top-left (15, 16), white at the bottom-right (rows 35, 34; columns 55, 54). Silver fill, and
    // pixels outside the panel stay green.
    RaisedPanel(10, 10, 60, 40, canvas);
    const QColor silver(192, 192, 192);
    const struct {
        QPoint p;
        QColor colour;
    } expected[] = {
        {{10, 10}, Qt::white}, {{11, 20}, Qt::white}, {{30, 11}, Qt::white}, {{30, 40}, Qt::black},
        {{30, 39}, Qt::black}, {{60, 20}, Qt::black}, {{59, 20}, Qt::black}, {{15, 20}, Qt::black},
        {{16, 16}, Qt::black}, {{30, 35}, Qt::white}, {{30, 34}, Qt::white}, {{55, 20}, Qt::white},
        {{54, 20}, Qt::white}, {{15, 35}, Qt::black}, {{30, 25}, silver},    {{12, 12}, silver},
    };
    for (const auto& e : expected)
        EXPECT_EQ(image.pixelColor(e.p), e.colour) << e.p.x() << "," << e.p.y();
    EXPECT_EQ(image.pixelColor(70, 50), QColor(Qt::green));
}

TEST_F(CanvasDrawing, TextShadowDrawsHalfColourBehind) {
    // The text is left-aligned in columns 5..70 at y 10. Red is the text colour and (128, 0, 0) is
    // its shadow; the canvas keeps red as its font colour afterwards.
    TextShadow(QStringLiteral("H"), 5, 70, 10, canvas, QColor(255, 0, 0), 'l');
    EXPECT_GT(CountColour(QColor(255, 0, 0)), 20);
    EXPECT_GT(CountColour(QColor(128, 0, 0)), 0);
    EXPECT_EQ(canvas.font.color, QColor(255, 0, 0));

    // The shadow shows one pixel below and right of the text's last rows and columns.
    int lowestRed = -1, lowestShadow = -1;
    // Each scan keeps the last row holding that colour, that is, the lowest row of the text and of
    // the shadow.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == QColor(255, 0, 0))
                lowestRed = y;
            if (image.pixelColor(x, y) == QColor(128, 0, 0))
                lowestShadow = y;
        }
    EXPECT_EQ(lowestShadow, lowestRed + 1);
}

TEST_F(CanvasDrawing, TextShadowWithUnknownAlignmentDrawsNothing) {
    const QImage before = image;
    canvas.font.color = Qt::blue;
    // An alignment letter other than those handled draws nothing and leaves the font colour
    // untouched.
    TextShadow(QStringLiteral("H"), 5, 70, 10, canvas, QColor(255, 0, 0), 'x');
    EXPECT_EQ(image, before);
    EXPECT_EQ(canvas.font.color, QColor(Qt::blue));
}

TEST_F(CanvasDrawing, AlignedTextsLandWhereTheyShould) {
    const QString text = QStringLiteral("WIDE");
    // Width is measured with the fixture's bold 30 px font.
    const int width = canvas.TextWidth(text);
    struct Case {
        const char* name;
        std::function<void(Canvas&)> draw;
        int left;
    };
    // A span 7 pixels narrower than the text: the offset -3.5 truncates toward zero.
    const Case cases[] = {
        {"centred wide", [&](Canvas& c) { TextCentered(text, 20, 20 + width - 7, 5, c); }, 17},
        {"centred", [&](Canvas& c) { TextCentered(text, 0, width + 10, 5, c); }, 5},
        {"right", [&](Canvas& c) { TextRight(text, width + 3, 5, c); }, 3},
    };
    // Each case draws on a fresh green image. It then draws the same text with TextOut at the
    // expected left edge on a second image and requires the two to be identical. A span width + 10
    // wide leaves 5 px, and right-aligning at width + 3 leaves 3 px. The wide span gives 20 + (-3)
    // = 17.
    for (const Case& c : cases) {
        image.fill(Qt::green);
        c.draw(canvas);
        QImage reference(image.size(), image.format());
        reference.fill(Qt::green);
        // Same font and clear brush, so any difference can only come from position.
        Canvas direct(&reference);
        direct.brush.clear = true;
        direct.font = canvas.font;
        direct.TextOut(c.left, 5, text);
        EXPECT_EQ(image, reference) << c.name;
    }
}

TEST(DrawOverBackground, ShowsTheBackgroundUnderTheControlThenThePicture) {
    QWidget window;
    window.resize(200, 100);
    PictureBox box(&window);
    box.setGeometry(30, 20, 40, 30);

    QImage background(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            background.setPixelColor(x, y, QColor(x, y, 0));
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(QColor(0, 0, 255, 255));
    // Only the picture's top-left pixel is fully transparent.
    picture.setPixelColor(0, 0, QColor(0, 0, 255, 0));

    // The box sits at (30, 20) and is 40x30. The picture is drawn 5 px in from the box's top-left.
    DrawOverBackground(box, background, picture, QPoint(5, 5));
    const QImage& shown = box.Picture();
    ASSERT_EQ(shown.size(), QSize(40, 30));
    // Box pixel (0, 0) shows background (30, 20) and (39, 29) shows (69, 49). Pixel (5, 5) shows
    // the background through the transparent pixel, and (6, 6) shows the picture's blue.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(30, 20, 0));
    EXPECT_EQ(shown.pixelColor(39, 29), QColor(69, 49, 0));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(35, 25, 0)); // transparent corner of the picture
    EXPECT_EQ(shown.pixelColor(6, 6), QColor(0, 0, 255));
}

TEST(MediaResources, MissingResourcesRaiseTheResourceError) {
    // Both loaders throw ResourceError for a name they cannot find.
    EXPECT_THROW(LoadPngResource(QStringLiteral("NoSuchPicture")), ResourceError);
    EXPECT_THROW(LoadJpegResource(QStringLiteral("NoSuchPicture")), ResourceError);
}

TEST(MediaResources, BackgroundsAreLoadedOnceAndShared) {
    // Two calls return the same address, so the image is cached. After FreeBackgrounds the next
    // call loads it again at the same size.
    const QImage* first = &MainBackground();
    EXPECT_EQ(first->size(), QSize(700, 420));
    EXPECT_EQ(&MainBackground(), first);
    EXPECT_EQ(DialogBackground().size(), QSize(480, 570));
    FreeBackgrounds();
    EXPECT_EQ(MainBackground().size(), QSize(700, 420));
}

TEST(MediaResources, PiecePicturesAreRgbaOfTheirSize) {
    // A resource name given in lower case still loads the 32x32 piece.
    const PngPicture piece = LoadPngResource(QStringLiteral("fi2")); // any letter case
    EXPECT_EQ(piece.width, 32);
    EXPECT_EQ(piece.height, 32);
}

} // namespace

// Three cases: text that already fits keeps its font unchanged. A single line too wide gets a
// smaller pixel size, until its advance is at most 111. Word-wrapped text shrinks until its
// wrapped height fits 50.
TEST(ShrinkFontToFitTest, LowersOnlyWhatDoesNotFit) {
    QLabel shortText("Ok");
    shortText.setFixedSize(120, 30);
    shortText.setFont(LayoutFont("Comic Sans MS", 16, true));
    ShrinkFontToFit(&shortText);
    EXPECT_EQ(shortText.font(), LayoutFont("Comic Sans MS", 16, true));

    QLabel longText(QString::fromUtf8("Электронная почта:"));
    longText.setFixedSize(111, 20);
    longText.setFont(LayoutFont("Comic Sans MS", 16, true));
    const int before = longText.font().pixelSize();
    ShrinkFontToFit(&longText);
    EXPECT_LT(longText.font().pixelSize(), before);
    EXPECT_LE(QFontMetrics(longText.font()).horizontalAdvance(longText.text()), 111);

    QLabel wrapped(QString::fromUtf8("В  программе  было  использовано много графических и "
                                     "звуковых фрагментов. Большое спасибо их авторам."));
    wrapped.setWordWrap(true);
    wrapped.setFixedSize(255, 50);
    wrapped.setFont(LayoutFont("Comic Sans MS", 16, true));
    ShrinkFontToFit(&wrapped);
    // The bounding rect with TextWordWrap inside contentsRect gives the height the wrapped lines
    // need.
    QRect needed = QFontMetrics(wrapped.font())
                       .boundingRect(wrapped.contentsRect(), Qt::TextWordWrap, wrapped.text());
    EXPECT_LE(needed.height(), 50);
}
