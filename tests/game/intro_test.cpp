/*
 * Tests for the intro screen: how a sprite steps round its rectangular track, where the five
 * sprites and the colour slots start, how the colours shift, and what DrawIntro paints into the
 * PictureBox it places over the window. The drawing tests share a fixture that draws the whole
 * intro once, so each test starts from the full picture with the tick still at 0 and then draws
 * ticks on top of it.
 */
#include "game/intro.h"

#include "platform/picture_box.h"
#include "platform/resources.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One lap is 1371 ticks: 452 steps right from x 107 to 559, one diagonal step into (560, 77), 232
// down to y 309, a diagonal to (559, 310), 451 left, a diagonal to (107, 309) and 233 up to the
// start.
TEST(IntroSprites, GoClockwiseRoundTheTrackCuttingCorners) {
    IntroSprite sprite{{107, 76}};
    const struct {
        int ticks;
        QPoint pos;
    } checkpoints[] = {
        {1, {108, 76}},     {452, {559, 76}},   {453, {560, 77}}, // top-right corner cut
        {685, {560, 309}},  {686, {559, 310}},                    // bottom-right
        {1137, {108, 310}}, {1138, {107, 309}},                   // bottom-left
        {1371, {107, 76}},  {1372, {108, 76}},                    // round again
    };
    // done carries over between checkpoints, so the sprite walks one continuous path.
    int done = 0;
    for (const auto& c : checkpoints) {
        for (; done < c.ticks; ++done) {
            const QPoint before = sprite.pos;
            StepSprite(sprite);
            const QPoint step = sprite.pos - before;
            // A step moves one pixel, or two across both axes at a cut corner.
            ASSERT_LE(std::abs(step.x()) + std::abs(step.y()), 2);
            ASSERT_GE(std::abs(step.x()) + std::abs(step.y()), 1);
        }
        EXPECT_EQ(sprite.pos, c.pos) << c.ticks << " ticks";
    }
}

TEST(IntroSprites, StartWhereTheirRoundsBegin) {
    const IntroState state = InitialIntroState();
    const QPoint starts[] = {{107, 76}, {377, 76}, {560, 166}, {425, 310}, {127, 310}};
    for (int i = 0; i < IntroSpriteCount; ++i)
        EXPECT_EQ(state.sprites[i].pos, starts[i]);
    EXPECT_EQ(state.spriteBackground, QColor(192, 192, 192));
}

TEST(IntroColours, ShiftTowardsTheFirstSlot) {
    IntroState state = InitialIntroState();
    const auto before = state.colours;
    EXPECT_EQ(before[0], QColor(128, 0, 0));
    EXPECT_EQ(before[6], QColor(255, 128, 64));
    EXPECT_EQ(before[12], QColor(64, 128, 255));
    ShiftIntroColours(state);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(state.colours[i], before[i + 1]) << "slot " << i + 1;
    // After a shift the last slot repeats the new first one.
    EXPECT_EQ(state.colours[13], state.colours[0]);
    // Thirteen shifts bring the colours round again.
    for (int i = 1; i < 13; ++i)
        ShiftIntroColours(state);
    EXPECT_EQ(state.colours[0], before[13]);
}

class IntroDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(700, 420);
        // The window owns the PictureBox as its parent and deletes it.
        imageZ = new PictureBox(&window);
        sprites = PngResourceImage(QStringLiteral("Sprites"));
        texts = {QStringLiteral("ZENTIRO"), IntroDateLine(0), IntroCreditLine(0),
                 QStringLiteral("V 2.2")};
        DrawIntro(IntroMode::Whole, texts, *imageZ, window, sprites, state);
    }
    // Scans the title band inside the inner frame, x 157 to 542 and y 127 to 188, for one exact
    // colour.
    bool BandHas(const QColor& colour) const {
        const QImage& picture = imageZ->Picture();
        for (int y = 127; y < 189; ++y)
            for (int x = 157; x < 543; ++x)
                if (picture.pixelColor(x, y) == colour)
                    return true;
        return false;
    }
    QWidget window;
    PictureBox* imageZ = nullptr;
    QImage sprites;
    IntroTexts texts;
    IntroState state;
};

TEST_F(IntroDrawing, FirstDrawingFillsTheWindow) {
    EXPECT_EQ(imageZ->geometry(), QRect(0, 0, 700, 420));
    const QImage& picture = imageZ->Picture();
    ASSERT_EQ(picture.size(), QSize(700, 420));
    const QColor silver(192, 192, 192);
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(650, 400), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(90, 60), QColor(Qt::white));   // outer frame
    EXPECT_EQ(picture.pixelColor(100, 100), silver);            // between the frames
    EXPECT_EQ(picture.pixelColor(150, 120), QColor(Qt::white)); // inner frame
    EXPECT_EQ(picture.pixelColor(300, 280), silver);            // inside
    EXPECT_NE(picture.pixelColor(180 + 32, 190 + 32), silver);  // logos
    EXPECT_NE(picture.pixelColor(455 + 32, 190 + 32), silver);
    EXPECT_EQ(state.tick, 0);
}

TEST_F(IntroDrawing, TicksColourTheTitleAndMoveTheSprites) {
    DrawIntro(IntroMode::Tick, texts, *imageZ, window, sprites, state);
    // The first letter takes slot 14 (maroon), the second slot 13 (light blue).
    EXPECT_TRUE(BandHas(QColor(128, 0, 0)));
    EXPECT_TRUE(BandHas(QColor(64, 128, 255)));
    EXPECT_FALSE(BandHas(QColor(0, 0, 255))); // slot 2 belongs to the 13th letter
    // One tick moves sprite 0 a pixel right along the top and sprite 2, which starts on the right
    // side, a pixel down.
    EXPECT_EQ(state.sprites[0].pos, QPoint(108, 76));
    EXPECT_EQ(state.sprites[2].pos, QPoint(560, 167));
    // The sprite was drawn where it stood, on silver.
    const QImage& picture = imageZ->Picture();
    EXPECT_NE(picture.pixelColor(107 + 17, 76 + 17), QColor(192, 192, 192));
    EXPECT_EQ(picture.pixelColor(107, 76), QColor(192, 192, 192));

    // Ten ticks in all bring blue into the first slot; the eleventh draws the title with it.
    for (int i = 1; i < 10; ++i)
        DrawIntro(IntroMode::Tick, texts, *imageZ, window, sprites, state);
    EXPECT_EQ(state.colours[0], QColor(0, 0, 255));
    DrawIntro(IntroMode::Tick, texts, *imageZ, window, sprites, state);
    EXPECT_TRUE(BandHas(QColor(0, 0, 255))); // slot 14 now blue, the first letter's colour
}

TEST_F(IntroDrawing, LongTitlesStayInsideTheInnerFrame) {
    texts.title = QStringLiteral("ZENTIROZENTIRO");
    DrawIntro(IntroMode::Tick, texts, *imageZ, window, sprites, state);
    const QImage& picture = imageZ->Picture();
    // left and right track the outermost title pixels, those neither silver, black nor white.
    int left = 700, right = 0;
    for (int y = 127; y < 189; ++y)
        for (int x = 150; x < 550; ++x)
            if (picture.pixelColor(x, y) != QColor(192, 192, 192) &&
                picture.pixelColor(x, y) != QColor(Qt::black) &&
                picture.pixelColor(x, y) != QColor(Qt::white)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(left, 157);
    EXPECT_LT(right, 543);
    // The title is centred on x 350, half the 700-pixel width, within 8 pixels.
    EXPECT_NEAR((left + right) / 2, 350, 8);
}

} // namespace
