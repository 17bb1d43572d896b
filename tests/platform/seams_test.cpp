#include "core/random.h"
#include "platform/modal.h"
#include "platform/pacing.h"
#include "platform/picture_box.h"
#include "platform/shell.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

namespace {

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override { Modal::ClearHistory(); }
    void TearDown() override {
        Modal::ClearHistory();
        // The handler below captures a local by reference, so it is reset to keep later tests from
        // calling into a finished test's stack.
        Modal::SetWindowHandler({});
    }
};

TEST_F(ModalTest, ScriptedAnswersAreReturnedAndRecorded) {
    Modal::ScriptConfirm(true);
    Modal::ScriptInput(QString("Bob"));
    EXPECT_TRUE(Modal::Confirm("Sure?"));
    // Each scripted answer is used once; with the confirm queue empty the answer is No, and an
    // empty input queue gives std::nullopt.
    EXPECT_FALSE(Modal::Confirm("Again?")); // queue empty: No
    EXPECT_EQ(Modal::InputBox("Nick", "Nick", "Incognito"), std::optional<QString>("Bob"));
    EXPECT_EQ(Modal::InputBox("Nick", "Nick", "x"), std::nullopt);
    Modal::ErrorBox("Invalid file \"Zentiro.clb\"!");
    const auto& h = Modal::History();
    // All five calls are recorded in order, including those answered from an empty queue and the
    // error box.
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].kind, "confirm");
    EXPECT_EQ(h[0].text, "Sure?");
    EXPECT_EQ(h[4].kind, "error");
    EXPECT_EQ(h[4].text, "Invalid file \"Zentiro.clb\"!");
}

TEST_F(ModalTest, RunShowsWindowCallsHandlerAndCloses) {
    QDialog dialog;
    bool sawVisible = false;
    Modal::SetWindowHandler([&](QWidget* w) { sawVisible = w->isVisible(); });
    // Run must show the dialog before calling the handler and hide it afterwards, and the run is
    // recorded in history as a window.
    Modal::Run(&dialog);
    EXPECT_TRUE(sawVisible);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(Modal::History().size(), 1u);
    EXPECT_EQ(Modal::History()[0].kind, "window");
}

TEST(ShellTest, OpensOnlyWebAddresses) {
    ClearOpenedAddresses();
    EXPECT_TRUE(OpenWebAddress("https://example.org/a"));
    EXPECT_TRUE(OpenWebAddress("www.example.org"));
    EXPECT_TRUE(OpenWebAddress("example.org:8080/x"));
    EXPECT_FALSE(OpenWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    EXPECT_FALSE(OpenWebAddress("mailto:a@b.c"));
    EXPECT_TRUE(OpenWebAddress("mailto:a@b.c?subject=Hi", true));
    EXPECT_FALSE(OpenWebAddress(""));
    EXPECT_EQ(OpenedAddresses(),
              (QStringList{"https://example.org/a", "https://www.example.org",
                           "https://example.org:8080/x", "mailto:a@b.c?subject=Hi"}));
}

TEST(PacingTest, InstantPaceReportsEveryPause) {
    std::vector<int> seen;
    SetPauseObserver([&](int ms) { seen.push_back(ms); });
    Pause(30);
    Pause(80);
    // Clearing the observer keeps later pauses from writing into the vector after this test ends.
    SetPauseObserver({});
    EXPECT_EQ(seen, (std::vector<int>{30, 80}));
}

TEST(RandomTest, ScriptedAndUniformDraws) {
    Rng::Script({3, 64, -1});
    // Scripted values are served in order and wrapped into the requested range, so 64 gives 0 and
    // -1 gives 63 for Random(64).
    EXPECT_EQ(Rng::Random(64), 3);
    EXPECT_EQ(Rng::Random(64), 0);
    EXPECT_EQ(Rng::Random(64), 63);
    Rng::Seed(7);
    std::set<int> values;
    // With seed 7, 2000 draws must stay within 0..4 and produce each of the five values at least
    // once.
    for (int i = 0; i < 2000; ++i) {
        int v = Rng::Random(5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        values.insert(v);
    }
    EXPECT_EQ(values.size(), 5u);
    // Unseed stops the seeded sequence so other tests do not depend on it.
    Rng::Unseed();
}

TEST(PictureBoxTest, ReportsMouseWithCoordinatesAndClick) {
    PictureBox box;
    box.resize(50, 40);
    box.show();
    std::vector<std::tuple<int, int, int>> ups;
    int clicks = 0;
    QObject::connect(&box, &PictureBox::MouseUp,
                     [&](Qt::MouseButton b, int x, int y) { ups.emplace_back(int(b), x, y); });
    QObject::connect(&box, &PictureBox::Clicked, [&] { ++clicks; });
    // MouseUp is emitted for every button with widget coordinates, but Clicked only for the left
    // button, hence one click from two releases.
    QTest::mouseClick(&box, Qt::RightButton, {}, QPoint(10, 12));
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 5));
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_EQ(ups[0], std::make_tuple(int(Qt::RightButton), 10, 12));
    EXPECT_EQ(ups[1], std::make_tuple(int(Qt::LeftButton), 30, 5));
    EXPECT_EQ(clicks, 1);
}

TEST(PictureBoxTest, CanvasCreatedAtControlSizeAndAutoSize) {
    PictureBox box;
    box.resize(30, 20);
    // The canvas is created at the widget's current size the first time it is asked for.
    Canvas& c = box.GetCanvas();
    EXPECT_EQ(c.Width(), 30);
    EXPECT_EQ(c.Height(), 20);
    box.SetAutoSize(true);
    QImage pic(77, 55, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    box.SetPicture(pic);
    // With auto-size on, SetPicture resizes the box to the picture and draws the picture onto the
    // canvas.
    EXPECT_EQ(box.size(), QSize(77, 55));
    EXPECT_EQ(box.GetCanvas().Pixel(3, 3), QColor(Qt::red));
}

} // namespace
