/*
 * Tests GifPlayer, a widget holding a QMovie, on a hand-built three-frame GIF and on the Star
 * resource. The tests cover loading, failed loads, start, stop, clear, endless looping and
 * painting over the background. Frame changes are observed by finding the player's QMovie child
 * and connecting to its frameChanged signal. QTest::qWaitFor then runs the event loop until enough
 * frames arrive or a deadline passes. A failed load leaves the player empty: no animation, zero
 * frames, a null current frame and a Start that does nothing.
 */
#include "platform/gif_player.h"
#include "platform/resources.h"

#include <QMovie>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

// The resource name the later tests load, expected to hold more than one frame and some fully
// transparent pixels.
const QString Star = QStringLiteral("starg0");

// A 1 x 1 GIF whose frames show palette entries 0 (red), 1 (green) and 2 (blue), 50 ms
// each, with no loop extension: on its own it would play only once.
QByteArray ThreeFramesPlayedOnce() {
    QByteArray gif("GIF89a");
    gif += QByteArray("\x01\x00\x01\x00\x91\x00\x00", 7); // 1 x 1, 4-entry palette
    gif += QByteArray("\xff\x00\x00\x00\xff\x00\x00\x00\xff\x00\x00\x00", 12);
    // LZW codes (3 bits, minimum size 2): clear, the pixel, end.
    const char* pixelData[] = {"\x44\x01", "\x4c\x01", "\x54\x01"};
    for (const char* data : pixelData) {
        gif += QByteArray("\x21\xf9\x04\x00\x05\x00\x00\x00", 8);          // 5 cs delay
        gif += QByteArray("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // whole screen
        gif += QByteArray("\x02\x02", 2) + QByteArray(data, 2) + QByteArray(1, '\0');
    }
    return gif + ';';
}

TEST(GifPlayer, MissingAnimationThrowsAndLeavesPlayerEmpty) {
    GifPlayer player;
    // LoadFromResource signals an unknown name by throwing ResourceError, while LoadFromData below
    // signals failure by returning false.
    EXPECT_THROW(player.LoadFromResource(QStringLiteral("NoSuchAnimation")), ResourceError);
    EXPECT_FALSE(player.HasAnimation());
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_TRUE(player.CurrentFrame().isNull());
    player.Start(); // nothing to start
    EXPECT_FALSE(player.Animating());
}

// On its own the movie would stop after three frames, so collecting seven shown frames proves the
// player restarts it.
TEST(GifPlayer, LoopsAnAnimationWithoutLoopCount) {
    GifPlayer player;
    ASSERT_TRUE(player.LoadFromData(ThreeFramesPlayedOnce()));
    ASSERT_EQ(player.FrameCount(), 3);
    EXPECT_EQ(player.CurrentFrame().pixel(0, 0), qRgb(255, 0, 0));
    QList<QRgb> shown;
    auto* movie = player.findChild<QMovie*>();
    ASSERT_NE(movie, nullptr);
    // Reading CurrentFrame inside frameChanged records what the player itself shows at each step.
    QObject::connect(movie, &QMovie::frameChanged,
                     [&] { shown << player.CurrentFrame().pixel(0, 0); });
    player.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 7; }, 10000));
    player.Stop();
    const QList<QRgb> cycle = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The first red frame anchors the cycle, and from there colours must repeat red, green, blue.
    // For example, index start + 4 must be green since 4 % 3 = 1.
    const qsizetype start = shown.indexOf(cycle[0]);
    ASSERT_GE(start, 0);
    for (qsizetype i = start; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], cycle[(i - start) % 3]) << "frame " << i;
}

// A failed load does not keep the earlier good animation: after the broken data and after the
// empty data, HasAnimation is false.
TEST(GifPlayer, UndecodableDataLoadsNothing) {
    GifPlayer player;
    ASSERT_TRUE(player.LoadFromData(ThreeFramesPlayedOnce()));
    EXPECT_FALSE(player.LoadFromData(QByteArray("GIF89a not really")));
    EXPECT_FALSE(player.HasAnimation());
    EXPECT_FALSE(player.LoadFromData(QByteArray()));
    EXPECT_FALSE(player.HasAnimation());
}

// Loading does not start playback. Start and Stop toggle Animating, and Clear empties the player
// even while it is animating.
TEST(GifPlayer, LoadsStopsAtItsFrameAndClears) {
    GifPlayer player;
    player.LoadFromResource(Star);
    ASSERT_TRUE(player.HasAnimation());
    EXPECT_GT(player.FrameCount(), 1);
    EXPECT_FALSE(player.Animating());
    EXPECT_FALSE(player.CurrentFrame().isNull());

    const QImage first = player.CurrentFrame();
    player.Start();
    EXPECT_TRUE(player.Animating());
    // Waits up to 5 s for the shown picture to change, which shows Start really advances frames.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.CurrentFrame() != first; }, 5000));
    player.Stop();
    EXPECT_FALSE(player.Animating());
    const QImage stopped = player.CurrentFrame();
    QTest::qWait(300);
    EXPECT_EQ(player.CurrentFrame(), stopped); // the frame stays shown while stopped
    player.Start();
    EXPECT_TRUE(player.Animating());

    player.Clear();
    EXPECT_FALSE(player.HasAnimation());
    EXPECT_EQ(player.FrameCount(), 0);
    EXPECT_TRUE(player.CurrentFrame().isNull());
}

// Counts each step from the last frame back to frame 0. Two such wraps show looping goes on past
// one extra pass, and by then every frame index must have been seen.
TEST(GifPlayer, LoopsThroughAllFrames) {
    GifPlayer player;
    player.LoadFromResource(Star);
    const int frames = player.FrameCount();
    ASSERT_GT(frames, 1);
    auto* movie = player.findChild<QMovie*>();
    ASSERT_NE(movie, nullptr);
    std::set<int> seen;
    int wraps = 0; // last frame followed by the first
    int previous = -1;
    QObject::connect(movie, &QMovie::frameChanged, [&](int frame) {
        seen.insert(frame);
        if (frame == 0 && previous == frames - 1)
            ++wraps;
        previous = frame;
    });
    player.Start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return wraps >= 2; }, 20000));
    EXPECT_EQ(int(seen.size()), frames);
}

TEST(GifPlayer, PaintsFrameOverWhatLiesBehind) {
    GifPlayer player;
    player.LoadFromResource(Star);
    // Converted to non-premultiplied ARGB32, the same format as the target image, so pixel values
    // compare directly.
    const QImage frame = player.CurrentFrame().convertToFormat(QImage::Format_ARGB32);
    player.resize(frame.size());

    QImage shown(frame.size(), QImage::Format_ARGB32);
    const QRgb behind = qRgb(1, 2, 3);
    shown.fill(behind);
    // Renders the widget onto a background of (1,2,3). Fully transparent frame pixels must show
    // that background, and any other pixel must equal the frame's.
    player.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());

    int transparent = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb f = frame.pixel(x, y);
            const QRgb expected = qAlpha(f) == 0 ? behind : f;
            transparent += qAlpha(f) == 0;
            ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
        }
    EXPECT_GT(transparent, 0); // the animation has see-through pixels to check
}

} // namespace
